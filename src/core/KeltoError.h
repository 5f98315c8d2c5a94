#pragma once

#include <QString>
#include <stdexcept>

// The one error type of the model: it carries a message meant for the user, in the
// system's own plain lower-case style ("that .stk file is damaged"). Window code catches
// it at the command boundary and shows the text in a message box.
class KeltoError : public std::runtime_error {
public:
    explicit KeltoError(const QString& message)
        : std::runtime_error(message.toStdString()), text(message) {}

    const QString& Message() const { return text; }

private:
    QString text;
};
