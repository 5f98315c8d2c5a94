// The scripted interaction itself: a question the script did not foresee must fail the test
// that asked it with a message naming the question, and the code under test must go on with a
// Cancel / No answer instead of crashing.

#include "support/ScriptedInteraction.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Each kind of call, made with a recognisable text; returns whether it was answered with
// Cancel (No for a question).
struct Call {
    const char* name;
    std::function<bool(TScriptedInteraction&)> cancelled;
};

const Call Calls[] = {
    {"Yes/No", [](TScriptedInteraction& ui) { return !ui.AskYesNo("Replace the frame?", TInteraction::TQuestionKind::Warning); }},
    {"open",
     [](TScriptedInteraction& ui) {
         TInteraction::TOpenRequest request;
         request.Filter = "Open filter (*.klt)|*.klt";
         return !ui.OpenFile(request).has_value();
     }},
    {"open several",
     [](TScriptedInteraction& ui) {
         TInteraction::TOpenRequest request;
         request.Filter = "Several filter (*.stk)|*.stk";
         return ui.OpenFiles(request).isEmpty();
     }},
    {"save",
     [](TScriptedInteraction& ui) {
         TInteraction::TSaveRequest request;
         request.Filter = "Save filter (*.gif)|*.gif";
         return !ui.SaveFile(request).has_value();
     }},
    {"colour", [](TScriptedInteraction& ui) { return !ui.ChooseColor(0x123456).has_value(); }},
    {"prompt", [](TScriptedInteraction& ui) { return !ui.PromptText("Name", "Figure name:", "walk").has_value(); }},
};

}  // namespace

TEST(ScriptedInteraction, AnUnscriptedCallFailsTheTestNamingWhatWasAsked)
{
    const char* const named[] = {"Replace the frame?", "Open filter", "Several filter", "Save filter",
                                 "colour dialog", "Figure name:"};
    for (size_t i = 0; i < std::size(Calls); ++i) {
        SCOPED_TRACE(Calls[i].name);
        TScriptedInteraction ui;
        bool cancelled = false;
        EXPECT_NONFATAL_FAILURE(cancelled = Calls[i].cancelled(ui),
                                std::string("unscripted interaction: ") + named[i]);
        EXPECT_TRUE(cancelled);
        EXPECT_EQ(ui.Calls().size(), 1u);  // still recorded
    }
}

TEST(ScriptedInteraction, ACallOfAnotherKindFailsAndLeavesTheScriptedAnswerForItsCall)
{
    for (const Call& call : Calls) {
        SCOPED_TRACE(call.name);
        TScriptedInteraction ui;
        // Every call kind is offered an answer of a kind it does not take.
        if (std::string(call.name) == "Yes/No")
            ui.AnswerText("walk");
        else
            ui.AnswerYes();
        bool cancelled = false;
        EXPECT_NONFATAL_FAILURE(cancelled = call.cancelled(ui), "interaction of another kind than scripted");
        EXPECT_TRUE(cancelled);
        EXPECT_FALSE(ui.ScriptFinished());
    }
    // The answer that was not taken still serves the call it was meant for.
    TScriptedInteraction ui;
    ui.AnswerYes();
    TInteraction::TSaveRequest request;
    EXPECT_NONFATAL_FAILURE(ui.SaveFile(request), "another kind");
    EXPECT_TRUE(ui.AskYesNo("Save?", TInteraction::TQuestionKind::Warning));
    EXPECT_TRUE(ui.ScriptFinished());
}
