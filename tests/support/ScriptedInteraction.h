#pragma once

#include "editor/Interaction.h"

#include <gtest/gtest.h>

#include <deque>
#include <utility>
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
    enum class TCallKind { Message, Question, OpenFile, OpenFiles, SaveFile, Color, Prompt, OpenExternally, InBetweens, Choice };

    struct TCall {
        TCall(TCallKind kind, QString text) : Kind(kind), Text(std::move(text)) {}
        TCallKind Kind;
        QString Text;  // message, question, prompt label, filter of a file dialog, or opened path
        TQuestionKind QuestionKind = TQuestionKind::Warning;
        bool Cancellable = false;  // a question with a Cancel button
        TOpenRequest Open;
        TSaveRequest Save;
        TColor InitialColor = 0;
        TInBetweenChoice InitialInBetweens;
        QStringList Choices;
    };

    // Queued answers.
    void AnswerYes() { script.push_back(Answer{TCallKind::Question}.WithYes(true)); }
    void AnswerNo() { script.push_back(Answer{TCallKind::Question}.WithYes(false)); }
    void AnswerOpen(const QString& path) { script.push_back(Answer{TCallKind::OpenFile}.WithText(path)); }
    void AnswerOpenFiles(const QStringList& paths)
    {
        Answer answer{TCallKind::OpenFiles};
        answer.Paths = paths;
        script.push_back(answer);
    }
    void AnswerSave(const QString& path, int filterIndex = 1)
    {
        Answer answer{TCallKind::SaveFile};
        answer.Save = TSaveAnswer{path, filterIndex};
        script.push_back(answer);
    }
    void AnswerColor(TColor color)
    {
        Answer answer{TCallKind::Color};
        answer.Color = color;
        script.push_back(answer);
    }
    void AnswerText(const QString& text) { script.push_back(Answer{TCallKind::Prompt}.WithText(text)); }
    void AnswerInBetweens(int count, TEasing easing)
    {
        Answer answer{TCallKind::InBetweens};
        answer.InBetweens = TInBetweenChoice{count, easing};
        script.push_back(answer);
    }
    // The next choice question gets the choice of this index.
    void AnswerChoice(int index)
    {
        Answer answer{TCallKind::Choice};
        answer.Index = index;
        script.push_back(answer);
    }
    // Cancels the next dialog of the given kind (open, save, colour, prompt or in-betweens), or
    // answers the next question with Cancel (Escape).
    void AnswerCancel(TCallKind kind)
    {
        Answer answer{kind};
        answer.Cancel = true;
        script.push_back(answer);
    }

    const std::vector<TCall>& Calls() const { return calls; }
    bool ScriptFinished() const { return script.empty(); }

    QStringList Messages() const { return TextsOf(TCallKind::Message); }
    QStringList Questions() const { return TextsOf(TCallKind::Question); }
    QStringList Opened() const { return TextsOf(TCallKind::OpenExternally); }
    void ClearCalls() { calls.clear(); }

    void ShowMessage(const QString& text) override { calls.push_back(TCall{TCallKind::Message, text}); }

    // Yes/No/Cancel questions take AnswerYes, AnswerNo and AnswerCancel(TCallKind::Question).
    TAnswer AskYesNoCancel(const QString& text, TQuestionKind kind) override
    {
        TCall call{TCallKind::Question, text};
        call.QuestionKind = kind;
        call.Cancellable = true;
        calls.push_back(call);
        const auto answer = Next(TCallKind::Question, text);
        if (answer.Cancel)
            return TAnswer::Cancel;
        return answer.Yes ? TAnswer::Yes : TAnswer::No;
    }

    bool AskYesNo(const QString& text, TQuestionKind kind) override
    {
        TCall call{TCallKind::Question, text};
        call.QuestionKind = kind;
        calls.push_back(call);
        const auto answer = Next(TCallKind::Question, text);
        return !answer.Cancel && answer.Yes;
    }

    std::optional<QString> OpenFile(const TOpenRequest& request) override
    {
        TCall call{TCallKind::OpenFile, request.Filter};
        call.Open = request;
        calls.push_back(call);
        const auto answer = Next(TCallKind::OpenFile, request.Filter);
        if (answer.Cancel)
            return std::nullopt;
        return answer.Text;
    }

    QStringList OpenFiles(const TOpenRequest& request) override
    {
        TCall call{TCallKind::OpenFiles, request.Filter};
        call.Open = request;
        calls.push_back(call);
        const auto answer = Next(TCallKind::OpenFiles, request.Filter);
        if (answer.Cancel)
            return {};
        return answer.Paths;
    }

    std::optional<TSaveAnswer> SaveFile(const TSaveRequest& request) override
    {
        TCall call{TCallKind::SaveFile, request.Filter};
        call.Save = request;
        calls.push_back(call);
        const auto answer = Next(TCallKind::SaveFile, request.Filter);
        if (answer.Cancel)
            return std::nullopt;
        return answer.Save;
    }

    std::optional<TColor> ChooseColor(TColor initial) override
    {
        TCall call{TCallKind::Color, QString()};
        call.InitialColor = initial;
        calls.push_back(call);
        const auto answer = Next(TCallKind::Color, QStringLiteral("colour dialog"));
        if (answer.Cancel)
            return std::nullopt;
        return answer.Color;
    }

    std::optional<QString> PromptText(const QString& title, const QString& label, const QString& initial) override
    {
        calls.push_back(TCall{TCallKind::Prompt, label});
        const auto answer = Next(TCallKind::Prompt, label);
        if (answer.Cancel)
            return std::nullopt;
        return answer.Text;
    }

    std::optional<TInBetweenChoice> AskInBetweens(const TInBetweenChoice& initial) override
    {
        TCall call{TCallKind::InBetweens, QStringLiteral("in-betweens dialog")};
        call.InitialInBetweens = initial;
        calls.push_back(call);
        const auto answer = Next(TCallKind::InBetweens, call.Text);
        if (answer.Cancel)
            return std::nullopt;
        return answer.InBetweens;
    }

    // The call's text is the question; its choices are kept in Choices.
    std::optional<int> AskChoice(const QString& text, const QStringList& choices) override
    {
        TCall call{TCallKind::Choice, text};
        call.Choices = choices;
        calls.push_back(call);
        const auto answer = Next(TCallKind::Choice, text);
        if (answer.Cancel)
            return std::nullopt;
        return answer.Index;
    }

    // Whether the desktop has a program for what is opened externally (true unless set).
    void SetDesktopOpens(bool opens) { desktopOpens = opens; }

    bool OpenExternally(const QString& pathOrUrl) override
    {
        calls.push_back(TCall{TCallKind::OpenExternally, pathOrUrl});
        return desktopOpens;
    }

private:
    // One queued answer: the field that matters depends on the kind; Cancel stands for a
    // dismissed dialog.
    struct Answer {
        explicit Answer(TCallKind kind) : Kind(kind) {}
        TCallKind Kind;
        bool Cancel = false;
        bool Yes = false;
        QString Text;
        QStringList Paths;
        TSaveAnswer Save;
        TColor Color = 0;
        TInBetweenChoice InBetweens;
        int Index = 0;

        Answer WithYes(bool yes) &&
        {
            Yes = yes;
            return std::move(*this);
        }
        Answer WithText(const QString& text) &&
        {
            Text = text;
            return std::move(*this);
        }
    };

    // The next scripted answer; a call the script did not expect gets Cancel.
    Answer Next(TCallKind kind, const QString& what)
    {
        Answer cancel{kind};
        cancel.Cancel = true;
        if (script.empty()) {
            ADD_FAILURE() << "unscripted interaction: " << what.toStdString();
            return cancel;
        }
        if (script.front().Kind != kind) {
            ADD_FAILURE() << "interaction of another kind than scripted: " << what.toStdString();
            return cancel;
        }
        Answer answer = std::move(script.front());
        script.pop_front();
        return answer;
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
    bool desktopOpens = true;
};
