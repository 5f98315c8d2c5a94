#pragma once

#include "editor/Interaction.h"

#include <QStringList>

class QWidget;

// The interaction of the running application: Qt's message boxes and file, colour and text
// dialogs, parented to the given window.
class TQtInteraction : public TInteraction {
public:
    explicit TQtInteraction(QWidget* parent) : parent(parent) {}

    void ShowMessage(const QString& text) override;
    bool AskYesNo(const QString& text, TQuestionKind kind) override;
    TAnswer AskYesNoCancel(const QString& text, TQuestionKind kind) override;
    std::optional<QString> OpenFile(const TOpenRequest& request) override;
    QStringList OpenFiles(const TOpenRequest& request) override;
    std::optional<TSaveAnswer> SaveFile(const TSaveRequest& request) override;
    std::optional<TColor> ChooseColor(TColor initial) override;
    std::optional<QString> PromptText(const QString& title, const QString& label, const QString& initial) override;
    std::optional<TInBetweenChoice> AskInBetweens(const TInBetweenChoice& initial) override;
    bool OpenExternally(const QString& pathOrUrl) override;
    std::optional<int> AskChoice(const QString& text, const QStringList& choices) override;

private:
    QWidget* parent;
};

// Turns "Description (*.ext)|*.ext|..." into Qt's name filters ("Description (*.ext)", ...).
// A description that does not show its pattern gets it appended in parentheses.
QStringList QtNameFilters(const QString& filter);
