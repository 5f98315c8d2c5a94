#pragma once

#include <QDialog>

class QPlainTextEdit;

// The ReadMe in a window of Kelto's own, for a desktop that has no program to open text files
// with. The text is read-only; the window is not modal, so the user can read while working.
class TReadMeWindow : public QDialog {
public:
    // The most of a ReadMe file that is shown; the rest of a larger file is left out.
    static constexpr qint64 MaxTextBytes = 1024 * 1024;

    explicit TReadMeWindow(QWidget* parent = nullptr);

    // Shows the text of `path`; false (and an empty view) when it cannot be read.
    bool LoadFile(const QString& path);
    QPlainTextEdit* TextView() const { return view; }

private:
    QPlainTextEdit* view = nullptr;
};
