/*
 * Checks the hand-over between the main window and the figure builder. The main window's edit
 * button and create action open the builder, and the builder's add-to-animation action sends an
 * edited copy of a figure type back as a new project type with a figure of that type. The fixture
 * wires the two forms to each other before each test. Both forms share one scripted interaction
 * whose queued answers reply to the dialogs.
 */
#include "windows/FigureBuilderForm.h"
#include "editor/Editor.h"
#include "windows/MainForm.h"
#include "figure/FigureTypeList.h"
#include "support/ScriptedInteraction.h"
#include "support/TestApplication.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The main window and the builder wired together as the program start wires them.
class HandOverFixture : public ::testing::Test {
protected:
    // Runs before any fixture is constructed, so the application exists before the members'
    // widgets are made.
    static void SetUpTestSuite() { EnsureTestApplication(); }

    void SetUp() override
    {
        builder.SetHost(&mainForm);
        // Both lambdas capture this, so the connection is only good while the fixture lives: the
        // first shows the builder as it is, the second loads a given type into it.
        mainForm.ConnectFigureBuilder([this] { builder.ShowBuilder(); },
                                      [this](const TFigureType& type) { builder.EditFigureType(type); });
    }

    // A script left unfinished means a question or dialog the test queued an answer for never
    // came.
    void TearDown() override { EXPECT_TRUE(ui.ScriptFinished()); }

    // Declared first, so it is built before the two forms that take it and destroyed after them.
    TScriptedInteraction ui;
    TMainForm mainForm{&ui};
    TFigureBuilderForm builder{ui};

    // Reads the combo's item texts in order, e.g. {"Stickman", "Robot"} after a hand-over.
    QStringList TypeNames() const
    {
        QStringList names;
        for (int i = 0; i < mainForm.FigureComboBox()->count(); ++i)
            names << mainForm.FigureComboBox()->itemText(i);
        return names;
    }
};

}  // namespace

TEST_F(HandOverFixture, EditedStickmanComesBackAsANewTypeWithAFigure)
{
    ASSERT_EQ(mainForm.Editor().EditedFigures().Count(), 1);  // a new project's Stickman
    mainForm.EditTypeButton()->click();
    ASSERT_TRUE(builder.isVisible());
    // Taken before the edit, so the builder's copy can be compared with the project's own Stickman
    // afterwards.
    const TFigureType& stickman = mainForm.ProjectFigureTypes().Type(TFigureTypeList::StickmanSlot);
    EXPECT_EQ(builder.Builder().WorkType().SegmentCount, stickman.SegmentCount);

    builder.ChangeKindButton()->click();  // segment 0 changes kind in the copy only
    ui.AnswerText(QStringLiteral("Robot"));
    // The name question is answered from the text queued just before, so the new type is called
    // Robot.
    builder.AddToAnimationAction()->trigger();

    EXPECT_FALSE(builder.isVisible());
    EXPECT_EQ(TypeNames(), (QStringList{QStringLiteral("Stickman"), QStringLiteral("Robot")}));
    EXPECT_EQ(mainForm.FigureComboBox()->currentIndex(), 1);
    const TFigures& figures = mainForm.Editor().EditedFigures();
    ASSERT_EQ(figures.Count(), 2);
    // The combo lists the new type at index 1, while the figure's TypeIndex names project slot 2.
    EXPECT_EQ(figures[1].TypeIndex, 2);
    EXPECT_EQ(mainForm.Editor().CurrentFigure(), 1);
    const TFigureType& robot = mainForm.ProjectFigureTypes().Type(2);
    // The kind change reached only the new type; the Stickman slot kept its segment kind.
    EXPECT_NE(robot.Segments[0].Kind, stickman.Segments[0].Kind);
}

TEST_F(HandOverFixture, CreateFigureTypeShowsTheBuilderAsItWasLeft)
{
    // The line tool is chosen before closing, so reopening shows whether that state survived.
    builder.LineButton()->click();
    builder.CloseAction()->trigger();
    ASSERT_FALSE(builder.isVisible());
    mainForm.CreateFigureTypeAction()->trigger();
    EXPECT_TRUE(builder.isVisible());
    EXPECT_TRUE(builder.Builder().PickingStart());
}
