/*
 * Shows a text file, read-only, in a resizable dialog. Its only widget is a fixed-width,
 * word-wrapped text view that fills it edge to edge.
 */
#include "windows/ReadMeWindow.h"

#include <QFile>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TReadMeWindow::TReadMeWindow(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("ReadMe"));
    view = new QPlainTextEdit(this);
    view->setReadOnly(true);
    // The ReadMe is laid out for a fixed-width font (its lists and indents).
    view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    resize(640, 480);
}

bool TReadMeWindow::LoadFile(const QString& path)
{
    // The view is cleared first, so a file that cannot be opened leaves it empty rather than
    // showing the previous text.
    view->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Only the first MaxTextBytes bytes are read, and they are decoded as UTF-8.
    view->setPlainText(QString::fromUtf8(file.read(MaxTextBytes)));
    return true;
}
