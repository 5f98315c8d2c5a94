#pragma once

#include "editor/Interaction.h"

#include <QGuiApplication>

// An interaction that answers nothing (but the in-betweens dialog, when told), and the application the editor's drawing needs, for
// benchmarks that drive the editor object without windows.
class TSilentInteraction : public TInteraction {
public:
    void ShowMessage(const QString&) override {}
    bool AskYesNo(const QString&, TQuestionKind) override { return false; }
    TAnswer AskYesNoCancel(const QString&, TQuestionKind) override { return TAnswer::No; }
    std::optional<QString> OpenFile(const TOpenRequest&) override { return std::nullopt; }
    QStringList OpenFiles(const TOpenRequest&) override { return {}; }
    std::optional<TSaveAnswer> SaveFile(const TSaveRequest&) override { return std::nullopt; }
    std::optional<TColor> ChooseColor(TColor) override { return std::nullopt; }
    std::optional<QString> PromptText(const QString&, const QString&, const QString&) override { return std::nullopt; }
    std::optional<TInBetweenChoice> AskInBetweens(const TInBetweenChoice&) override { return inBetweens; }
    bool OpenExternally(const QString&) override { return true; }
    std::optional<int> AskChoice(const QString&, const QStringList&) override { return 0; }

    // The answer to the in-betweens dialog; none cancels it.
    std::optional<TInBetweenChoice> inBetweens;
};

inline void EnsureBenchApplication()
{
    if (!QGuiApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
    }
}
