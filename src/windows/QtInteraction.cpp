/*
 * Answers the editor's requests to the user with Qt dialogs parented to one window: message boxes
 * for messages and questions, file dialogs for opening and saving, and the colour, text and
 * in-between dialogs. Each method runs its dialog modally, through exec or a static getter, and
 * turns a cancel into an empty optional, an empty list or a Cancel answer. Filters arrive as
 * "description|pattern" pairs, and QtNameFilters turns them into Qt's form.
 */
#include "windows/QtInteraction.h"

#include "editor/ColorConversion.h"
#include "windows/InBetweensForm.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <vector>

// Reads the filter as description and pattern parts in turn: "Gif files|*.gif;*.bmp" becomes "Gif
// files (*.gif *.bmp)". A last part with no pattern after it is ignored, and a description that
// already has a parenthesis is kept unchanged.
QStringList QtNameFilters(const QString& filter)
{
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        QString pattern = parts[i + 1].trimmed();
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        if (!description.contains(QLatin1Char('(')))
            description += QStringLiteral(" (") + pattern + QLatin1Char(')');
        result << description;
    }
    return result;
}

namespace {

// Message boxes carry the application's title. It is not the application's display name,
// which the window system would append to every window's title.
QString WindowTitle() { return QStringLiteral("Kelto 3 Beta"); }

// What open and save dialogs share: the default extension, a starting folder that exists and
// a title when one is given.
template <typename Request>
void PrepareFileDialog(QFileDialog& dialog, const Request& request)
{
    dialog.setDefaultSuffix(request.DefaultExtension);
    // A starting folder that does not exist is skipped, so the dialog opens in its own default
    // folder.
    if (!request.InitialFolder.isEmpty() && QDir(request.InitialFolder).exists())
        dialog.setDirectory(request.InitialFolder);
    if (!request.Title.isEmpty())
        dialog.setWindowTitle(request.Title);
}

void PrepareOpenDialog(QFileDialog& dialog, const TInteraction::TOpenRequest& request)
{
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(QtNameFilters(request.Filter));
    PrepareFileDialog(dialog, request);
}

}  // namespace

void TQtInteraction::ShowMessage(const QString& text)
{
    // The editor's messages tell of something that could not be done.
    QMessageBox::warning(parent, WindowTitle(), text, QMessageBox::Ok);
}

bool TQtInteraction::AskYesNo(const QString& text, TQuestionKind kind)
{
    const QMessageBox::Icon icon =
        kind == TQuestionKind::Warning ? QMessageBox::Warning : QMessageBox::Information;
    QMessageBox box(icon, WindowTitle(), text, QMessageBox::Yes | QMessageBox::No, parent);
    // Yes is the default button, so Enter answers Yes.
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

TInteraction::TAnswer TQtInteraction::AskYesNoCancel(const QString& text, TQuestionKind kind)
{
    const QMessageBox::Icon icon =
        kind == TQuestionKind::Warning ? QMessageBox::Warning : QMessageBox::Information;
    QMessageBox box(icon, WindowTitle(), text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Yes);
    // Escape and the close box answer Cancel, never No: No throws the work away.
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return TAnswer::Yes;
    case QMessageBox::No:
        return TAnswer::No;
    default:
        return TAnswer::Cancel;
    }
}

std::optional<int> TQtInteraction::AskChoice(const QString& text, const QStringList& choices)
{
    QMessageBox box(QMessageBox::Question, WindowTitle(), text, QMessageBox::NoButton, parent);
    std::vector<QAbstractButton*> buttons;
    for (const QString& choice : choices)
        buttons.push_back(box.addButton(choice, QMessageBox::AcceptRole));
    // Cancel is added last as the escape button. It is not in the list, so Cancel, Escape or the
    // close box give no answer; with no choices at all, only Cancel is shown.
    box.setEscapeButton(box.addButton(QMessageBox::Cancel));
    if (!buttons.empty())
        box.setDefaultButton(qobject_cast<QPushButton*>(buttons.front()));
    box.exec();
    const auto chosen = std::find(buttons.begin(), buttons.end(), box.clickedButton());
    if (chosen == buttons.end())
        return std::nullopt;
    return static_cast<int>(chosen - buttons.begin());
}

std::optional<QString> TQtInteraction::OpenFile(const TOpenRequest& request)
{
    QFileDialog dialog(parent);
    PrepareOpenDialog(dialog, request);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // A cancelled dialog, or one that returns no file, gives no answer.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

QStringList TQtInteraction::OpenFiles(const TOpenRequest& request)
{
    QFileDialog dialog(parent);
    PrepareOpenDialog(dialog, request);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // Cancel gives an empty list, the same as choosing nothing.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

std::optional<TInteraction::TSaveAnswer> TQtInteraction::SaveFile(const TSaveRequest& request)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The editor replaces an existing file without asking, as its users expect.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    const QStringList filters = QtNameFilters(request.Filter);
    dialog.setNameFilters(filters);
    // FilterIndex counts from 1; 0 or a number past the last filter leaves the dialog's own
    // selection.
    if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.FilterIndex - 1]);
    PrepareFileDialog(dialog, request);
    // A name typed without an extension gets the selected type's, so the caller can tell the
    // type from the name ("walk" with "Gif" selected is walk.gif, not walk.<default>).
    const auto suffixOfFilter = [&dialog](const QString& filter) {
        // Takes the first "*.ext" in the filter, so "(*.gif *.bmp)" gives "gif". A filter with no
        // such pattern leaves the previous suffix in place.
        const QRegularExpressionMatch match = QRegularExpression(QStringLiteral(R"(\*\.(\w+))")).match(filter);
        if (match.hasMatch())
            dialog.setDefaultSuffix(match.captured(1));
    };
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, suffixOfFilter);
    // Runs once for the filter selected at the start, because filterSelected fires only when the
    // selection changes.
    suffixOfFilter(dialog.selectedNameFilter());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    TSaveAnswer answer;
    answer.Path = dialog.selectedFiles().constFirst();
    // indexOf gives -1 for an unknown filter, which becomes 0 here and falls back to the request's
    // index.
    answer.FilterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (answer.FilterIndex < 1)
        answer.FilterIndex = request.FilterIndex;
    return answer;
}

std::optional<TColor> TQtInteraction::ChooseColor(TColor initial)
{
    const QColor chosen = QColorDialog::getColor(QColorFromTColor(initial), parent);
    // An invalid colour means the dialog was cancelled.
    if (!chosen.isValid())
        return std::nullopt;
    return TColorFromQColor(chosen);
}

std::optional<QString> TQtInteraction::PromptText(const QString& title, const QString& label, const QString& initial)
{
    bool ok = false;
    const QString text = QInputDialog::getText(parent, title, label, QLineEdit::Normal, initial, &ok);
    // An empty text confirmed with OK still counts as an answer; only cancelling gives none.
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<TInteraction::TInBetweenChoice> TQtInteraction::AskInBetweens(const TInBetweenChoice& initial)
{
    TInBetweensForm dialog(initial, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Choice();
}

bool TQtInteraction::OpenExternally(const QString& pathOrUrl)
{
    // An existing path opens as a local file, and anything else is taken as a URL. The result is
    // whether the system could open it.
    const QUrl url = QFileInfo::exists(pathOrUrl) ? QUrl::fromLocalFile(pathOrUrl) : QUrl(pathOrUrl);
    return QDesktopServices::openUrl(url);
}
