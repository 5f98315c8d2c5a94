#pragma once

#include "editor/Interaction.h"

class TSettings;

// The file dialogs start in the folder last used for the same kind of file. This interaction
// passes every question on to another one; before a file dialog it puts the folder remembered
// for the dialog's first file pattern ("*.klt", "*.stk", ...) in place of the caller's starting
// folder, and after the user chose a file it remembers that file's folder. Until a folder has
// been used for a kind, the dialog starts where the caller says.
class TFolderMemory : public TInteraction {
public:
    TFolderMemory(TInteraction& inner, TSettings& settings) : inner(inner), settings(settings) {}

    void ShowMessage(const QString& text) override { inner.ShowMessage(text); }
    bool AskYesNo(const QString& text, TQuestionKind kind) override { return inner.AskYesNo(text, kind); }
    TAnswer AskYesNoCancel(const QString& text, TQuestionKind kind) override { return inner.AskYesNoCancel(text, kind); }
    std::optional<QString> OpenFile(const TOpenRequest& request) override;
    QStringList OpenFiles(const TOpenRequest& request) override;
    std::optional<TSaveAnswer> SaveFile(const TSaveRequest& request) override;
    std::optional<TColor> ChooseColor(TColor initial) override { return inner.ChooseColor(initial); }
    std::optional<QString> PromptText(const QString& title, const QString& label, const QString& initial) override
    {
        return inner.PromptText(title, label, initial);
    }
    std::optional<TInBetweenChoice> AskInBetweens(const TInBetweenChoice& initial) override
    {
        return inner.AskInBetweens(initial);
    }
    std::optional<int> AskChoice(const QString& text, const QStringList& choices) override
    {
        return inner.AskChoice(text, choices);
    }
    bool OpenExternally(const QString& pathOrUrl) override { return inner.OpenExternally(pathOrUrl); }

    // The settings key under which the folder for dialogs with this filter is kept.
    static QString KeyFor(const QString& filter);

private:
    QString StartFolder(const QString& filter, const QString& fallback) const;
    void Remember(const QString& filter, const QString& chosenPath);

    TInteraction& inner;
    TSettings& settings;
};
