#pragma once

#include "editor/Editor.h"
#include "editor/Interaction.h"

#include <QGuiApplication>

#include <memory>
#include <vector>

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

inline constexpr int ManyFrames = 10000;

// An editor on the end frame of 10,000 stored frames, each a Stickman a little elsewhere.
inline std::unique_ptr<TEditor> EditorWithManyFrames(TInteraction& ui)
{
    EnsureBenchApplication();
    auto editor = std::make_unique<TEditor>(ui);
    std::vector<TFigures> frames;
    for (int i = 0; i < ManyFrames; ++i) {
        TFigures frame = editor->EditedFigures();
        frame[0].MoveBy(TFloatPoint{static_cast<float>(i % 50), static_cast<float>(i % 30)});
        frames.push_back(frame);
    }
    editor->InsertFrames(0, std::move(frames), std::vector<uint16_t>(ManyFrames, 1), QStringLiteral("Frames"));
    return editor;
}
