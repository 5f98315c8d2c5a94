#pragma once

#include "editor/SoundOutput.h"

#include <QObject>

#include <memory>

class QAudioSink;
class TSoundSource;

// The editor's sound through Qt Multimedia: a QAudioSink on the default output device pulls the
// project's mix (TSoundStream) at 48 kHz stereo. Without a device, or when the device takes
// neither float nor 16-bit samples, Start answers false and playback runs silent on its timer.
class TQtSoundOutput : public QObject, public TSoundOutput {
public:
    explicit TQtSoundOutput(QObject* parent = nullptr);
    ~TQtSoundOutput() override;

    bool Start(const TProject& project, int64_t from, int64_t end, bool loop) override;
    void Stop() override;
    int64_t Position() const override;
    void PlaySlice(const TProject& project, int64_t from, int64_t count) override;

private:
    bool Play(const TProject& project, int64_t from, int64_t end, bool loop, bool stopAtEnd);

    std::unique_ptr<QAudioSink> sink;
    std::unique_ptr<TSoundSource> source;
};
