#pragma once

#include "core/Geometry.h"
#include "project/InBetweens.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The question before a file that already exists is overwritten.
inline const QString ReplaceFileQuestion =
    QStringLiteral("A file with that name already exists. Would you like to replace it?");

// Every modal question the editors put to the user goes through this interface: the
// application gives it Qt's dialogs, tests give it a scripted fake that answers and records.
//
// File filters are written as "Description (*.ext)|*.ext|Other (*.x)|*.x": pairs of a shown
// description and its pattern, separated by '|'. Filter indices are 1-based, the first pair
// being 1.
class TInteraction {
public:
    enum class TQuestionKind { Warning, Information };
    // The answer to a question that can also be called off.
    enum class TAnswer { Yes, No, Cancel };

    struct TOpenRequest {
        QString Filter;
        QString DefaultExtension;  // without the dot; added to a typed name without extension
        QString InitialFolder;
        QString Title;
    };

    struct TSaveRequest {
        QString Filter;
        int FilterIndex = 1;
        QString DefaultExtension;
        QString InitialFolder;
        QString Title;
        // The name the folder memory keeps the last folder under; empty: that of the filter's
        // kind of file, shared with the open dialogs.
        QString FolderKind;
    };

    struct TSaveAnswer {
        QString Path;
        int FilterIndex = 1;  // the filter the user left selected
    };

    // The count and easing of in-betweens.
    struct TInBetweenChoice {
        int Count = 3;
        TEasing Easing = TEasing::Linear;
    };

    virtual ~TInteraction() = default;

    // A plain message box with an OK button.
    virtual void ShowMessage(const QString& text) = 0;
    // A message box with the buttons Yes and No; true for Yes.
    virtual bool AskYesNo(const QString& text, TQuestionKind kind) = 0;
    // A message box with Yes, No and Cancel; Escape and closing the box answer Cancel.
    virtual TAnswer AskYesNoCancel(const QString& text, TQuestionKind kind) = 0;
    // A question answered by one of `choices` (a button each) or Cancel; the index of the
    // chosen one, nothing for Cancel, Escape or the close box.
    virtual std::optional<int> AskChoice(const QString& text, const QStringList& choices) = 0;
    // One existing file, or nothing when cancelled.
    virtual std::optional<QString> OpenFile(const TOpenRequest& request) = 0;
    // Several existing files; empty when cancelled.
    virtual QStringList OpenFiles(const TOpenRequest& request) = 0;
    // A file name to write, or nothing when cancelled.
    virtual std::optional<TSaveAnswer> SaveFile(const TSaveRequest& request) = 0;
    // A colour, starting from `initial`; nothing when cancelled.
    virtual std::optional<TColor> ChooseColor(TColor initial) = 0;
    // A line of text, starting from `initial`; nothing when cancelled.
    virtual std::optional<QString> PromptText(const QString& title, const QString& label, const QString& initial) = 0;
    // The in-betweens dialog, starting from `initial`; nothing when cancelled.
    virtual std::optional<TInBetweenChoice> AskInBetweens(const TInBetweenChoice& initial) = 0;
    // Hands a file or web address to the desktop, which opens it with its associated program.
    // False when the desktop has no program for it (nothing visible happened).
    virtual bool OpenExternally(const QString& pathOrUrl) = 0;
};

// Runs a command at a window's command boundary: an error it raises is shown as a message and
// the window goes on. Returns whether the command finished without an error.
bool RunReportingErrors(TInteraction& ui, const std::function<void()>& command);
