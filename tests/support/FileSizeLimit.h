#pragma once

#include <csignal>
#include <sys/resource.h>

// Lowers this process's file size limit for the life of the object, so a write fails the way
// it does on a full disk: part of the data is written, then the system refuses the rest
// ("File too large").
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes)
    {
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit lowered = old;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    rlimit old{};
    void (*oldHandler)(int) = nullptr;
};
