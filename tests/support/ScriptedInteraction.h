#pragma once

#include "editor/Interaction.h"

#include <gtest/gtest.h>

#include <deque>
#include <utility>
#include <variant>
#include <vector>

// A TInteraction for tests: every question is answered from a script queued in advance, and
// every call is recorded. A call the script did not expect (nothing queued, or an answer of
// another kind queued) fails the running test and is answered with Cancel / No.
//
//   TScriptedInteraction ui;
//   ui.AnswerYes();                          // the next Yes/No question gets Yes
//   ui.AnswerSave("/tmp/a.klt");             // the next save dialog returns this path
//   ... run the command ...
//   EXPECT_EQ(ui.Questions(), QStringList{"Would you like to save the current project?"});
class TScriptedInteraction : public TInteraction {
public:
    enum class TCallKind { Message, Question, OpenFile, OpenFiles, SaveFile, Color, Prompt, OpenExternally };

    struct TCall {
        TCall(TCallKind kind, QString text) : Kind(kind), Text(std::move(text)) {}
        TCallKind Kind;
        QString Text;  // message, question, prompt label, filter of a file dialog, or opened path
        TQuestionKind QuestionKind = TQuestionKind::Warning;
        TOpenRequest Open;
        TSaveRequest Save;
        TColor InitialColor = 0;
    };

    // Queued answers; std::monostate stands for Cancel.
    void AnswerYes() { script.push_back(Answer{TCallKind::Question, true}); }
    void AnswerNo() { script.push_back(Answer{TCallKind::Question, false}); }
    void AnswerOpen(const QString& path) { script.push_back(Answer{TCallKind::OpenFile, path}); }
    void AnswerOpenFiles(const QStringList& paths) { script.push_back(Answer{TCallKind::OpenFiles, paths}); }
    void AnswerSave(const QString& path, int filterIndex = 1)
    {
        script.push_back(Answer{TCallKind::SaveFile, TSaveAnswer{path, filterIndex}});
    }
    void AnswerColor(TColor color) { script.push_back(Answer{TCallKind::Color, color}); }
    void AnswerText(const QString& text) { script.push_back(Answer{TCallKind::Prompt, text}); }
    // Cancels the next dialog of the given kind (open, save, colour or prompt).
    void AnswerCancel(TCallKind kind) { script.push_back(Answer{kind, std::monostate{}}); }

    const std::vector<TCall>& Calls() const { return calls; }
    bool ScriptFinished() const { return script.empty(); }

    QStringList Messages() const { return TextsOf(TCallKind::Message); }
    QStringList Questions() const { return TextsOf(TCallKind::Question); }
    QStringList Opened() const { return TextsOf(TCallKind::OpenExternally); }
    void ClearCalls() { calls.clear(); }

    void ShowMessage(const QString& text) override { calls.push_back(TCall{TCallKind::Message, text}); }

    bool AskYesNo(const QString& text, TQuestionKind kind) override
    {
        TCall call{TCallKind::Question, text};
        call.QuestionKind = kind;
        calls.push_back(call);
        const auto answer = Next(TCallKind::Question, text);
        return answer && std::get<bool>(*answer);
    }

    std::optional<QString> OpenFile(const TOpenRequest& request) override
    {
        TCall call{TCallKind::OpenFile, request.Filter};
        call.Open = request;
        calls.push_back(call);
        const auto answer = Next(TCallKind::OpenFile, request.Filter);
        if (!answer || std::holds_alternative<std::monostate>(*answer))
            return std::nullopt;
        return std::get<QString>(*answer);
    }

    QStringList OpenFiles(const TOpenRequest& request) override
    {
        TCall call{TCallKind::OpenFiles, request.Filter};
        call.Open = request;
        calls.push_back(call);
        const auto answer = Next(TCallKind::OpenFiles, request.Filter);
        if (!answer || std::holds_alternative<std::monostate>(*answer))
            return {};
        return std::get<QStringList>(*answer);
    }

    std::optional<TSaveAnswer> SaveFile(const TSaveRequest& request) override
    {
        TCall call{TCallKind::SaveFile, request.Filter};
        call.Save = request;
        calls.push_back(call);
        const auto answer = Next(TCallKind::SaveFile, request.Filter);
        if (!answer || std::holds_alternative<std::monostate>(*answer))
            return std::nullopt;
        return std::get<TSaveAnswer>(*answer);
    }

    std::optional<TColor> ChooseColor(TColor initial) override
    {
        TCall call{TCallKind::Color, QString()};
        call.InitialColor = initial;
        calls.push_back(call);
        const auto answer = Next(TCallKind::Color, QStringLiteral("colour dialog"));
        if (!answer || std::holds_alternative<std::monostate>(*answer))
            return std::nullopt;
        return std::get<TColor>(*answer);
    }

    std::optional<QString> PromptText(const QString& title, const QString& label, const QString& initial) override
    {
        calls.push_back(TCall{TCallKind::Prompt, label});
        const auto answer = Next(TCallKind::Prompt, label);
        if (!answer || std::holds_alternative<std::monostate>(*answer))
            return std::nullopt;
        return std::get<QString>(*answer);
    }

    void OpenExternally(const QString& pathOrUrl) override
    {
        calls.push_back(TCall{TCallKind::OpenExternally, pathOrUrl});
    }

private:
    using TValue = std::variant<std::monostate, bool, QString, QStringList, TSaveAnswer, TColor>;
    struct Answer {
        TCallKind Kind;
        TValue Value;
    };

    std::optional<TValue> Next(TCallKind kind, const QString& what)
    {
        if (script.empty()) {
            ADD_FAILURE() << "unscripted interaction: " << what.toStdString();
            return std::nullopt;
        }
        if (script.front().Kind != kind) {
            ADD_FAILURE() << "interaction of another kind than scripted: " << what.toStdString();
            return std::nullopt;
        }
        TValue value = script.front().Value;
        script.pop_front();
        return value;
    }

    QStringList TextsOf(TCallKind kind) const
    {
        QStringList texts;
        for (const TCall& call : calls)
            if (call.Kind == kind)
                texts << call.Text;
        return texts;
    }

    std::deque<Answer> script;
    std::vector<TCall> calls;
};
