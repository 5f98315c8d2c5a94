// What keeps the user's work: the save question with its Cancel, the saved state as the
// history has it, Save to the open file, the title, and refusals that say what a file is not.
#include "support/EditorFixture.h"

#include "editor/Loaders.h"
#include "images/ImageGeneral.h"
#include "project/ProjectFile.h"
#include "support/ErrorMessage.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

namespace {

class SaveStateTest : public EditorTest {
protected:
    QTemporaryDir folder;
    QString PathOf(const QString& name) { return folder.filePath(name); }

    void Write(const QString& name, const QByteArray& bytes)
    {
        QFile file(PathOf(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Two stored frames saved as two.klt, the second with its root moved right.
    void SaveTwoFrames()
    {
        editor->NextFrame();
        Drag(HandlePoint(0, 0), {TPoint{HandlePoint(0, 0).X + 30, HandlePoint(0, 0).Y}});
        editor->NextFrame();
        editor->SaveProject(PathOf("two"));
    }

    // The dialogs and questions asked so far.
    std::vector<TScriptedInteraction::TCallKind> Kinds()
    {
        std::vector<TScriptedInteraction::TCallKind> kinds;
        for (const auto& call : ui.Calls())
            kinds.push_back(call.Kind);
        return kinds;
    }
};

// Cancel (and Escape, which answers Cancel) at the save question, or a cancelled save dialog
// after Yes, calls off whatever asked: the project stays, unsaved, on the same frame.
TEST_F(SaveStateTest, CancelAtTheSaveQuestionCallsOffEveryCommandThatAsked)
{
    SaveTwoFrames();
    editor->NewProject();
    const std::function<bool(TEditor&)> commands[] = {
        [](TEditor& e) { return e.NewProject(); },
        [this](TEditor& e) { return e.OpenProject(PathOf("two.klt")); },
        [](TEditor& e) { return e.CloseProject(); },
    };
    const std::function<void()> cancels[] = {
        [this] { ui.AnswerCancel(TScriptedInteraction::TCallKind::Question); },
        [this] {
            ui.AnswerYes();
            ui.AnswerCancel(TScriptedInteraction::TCallKind::SaveFile);
        },
    };
    editor->NextFrame();
    editor->NextFrame();
    editor->FrameClick(1);
    Drag(HandlePoint(0, 0), {TPoint{40, 50}});
    for (size_t c = 0; c < std::size(commands); ++c) {
        for (size_t a = 0; a < std::size(cancels); ++a) {
            SCOPED_TRACE(testing::Message() << "command " << c << ", cancel " << a);
            cancels[a]();
            EXPECT_FALSE(commands[c](*editor));
            EXPECT_EQ(editor->FrameCount(), 2);
            EXPECT_EQ(editor->EditedFrame(), 1);
            EXPECT_EQ(Figure(0).Points()[0], (TFloatPoint{40, 50}));
            EXPECT_FALSE(editor->ProjectSaved());
            EXPECT_TRUE(editor->ProjectFileName().isEmpty());
        }
    }
    EXPECT_EQ(ui.Calls().front().Text, TEditor::SaveQuestion);
    EXPECT_TRUE(ui.Calls().front().Cancellable);
}

TEST_F(SaveStateTest, SaveWritesToTheOpenFileWithoutADialogAndSaveAsAlwaysAsks)
{
    // A new project asks for its name once.
    editor->NextFrame();
    ui.AnswerSave(PathOf("walk.klt"));
    EXPECT_TRUE(editor->Save());
    EXPECT_EQ(QFileInfo(editor->ProjectFileName()).fileName(), "walk.klt");

    editor->NextFrame();
    ui.ClearCalls();
    EXPECT_TRUE(editor->Save());
    EXPECT_TRUE(ui.Calls().empty());
    EXPECT_EQ(LoadProject(PathOf("walk.klt"), 50)->FrameCount(), 2);
    EXPECT_TRUE(editor->ProjectSaved());

    // Yes at the save question saves the same way.
    editor->NextFrame();
    ui.AnswerYes();
    EXPECT_TRUE(editor->NewProject());
    EXPECT_EQ(LoadProject(PathOf("walk.klt"), 50)->FrameCount(), 3);

    // A project opened from a file goes back to that very file, whatever its extension's case.
    QFile::copy(PathOf("walk.klt"), PathOf("Run.KLT"));
    editor->OpenProject(PathOf("Run.KLT"));
    editor->NextFrame();
    EXPECT_TRUE(editor->Save());
    EXPECT_EQ(LoadProject(PathOf("Run.KLT"), 50)->FrameCount(), 4);

    ui.AnswerSave(PathOf("copy.klt"));
    EXPECT_TRUE(editor->SaveAs());
    EXPECT_EQ(QFileInfo(editor->ProjectFileName()).fileName(), "copy.klt");
    ui.AnswerCancel(TScriptedInteraction::TCallKind::SaveFile);
    EXPECT_FALSE(editor->SaveAs());
    EXPECT_EQ(QFileInfo(editor->ProjectFileName()).fileName(), "copy.klt");
}

TEST_F(SaveStateTest, TheTitleNamesTheFileWithThePlaceOfTheUnsavedMark)
{
    EXPECT_EQ(editor->WindowTitle(), "Untitled[*] - Kelto 3 Beta");
    editor->NextFrame();
    editor->SaveProject(PathOf("walk"));
    EXPECT_EQ(editor->WindowTitle(), "walk.klt[*] - Kelto 3 Beta");
}

// Any state of the history other than the saved one asks; one that changes nothing saved
// does not.
TEST_F(SaveStateTest, TheSavedStateFollowsTheHistory)
{
    SaveTwoFrames();
    ASSERT_TRUE(editor->ProjectSaved());

    // A stored change undone leaves the edited frame changed on the canvas: unsaved, also after
    // an unrelated step.
    editor->FrameClick(0);
    Drag(HandlePoint(0, 0), {TPoint{60, 60}});
    EXPECT_FALSE(editor->ProjectSaved());
    editor->NextFrame();
    editor->Undo();
    EXPECT_EQ(editor->EditedFrame(), 0);
    EXPECT_FALSE(editor->ProjectSaved());
    editor->AddFigure(TFigureTypeList::StickmanSlot);
    EXPECT_FALSE(editor->ProjectSaved());
    ui.AnswerNo();
    editor->OpenProject(PathOf("two.klt"));
    EXPECT_EQ(ui.Questions(), QStringList{TEditor::SaveQuestion});
    EXPECT_TRUE(editor->ProjectSaved());

    // The speed is saved with the project; going back to the saved speed leaves nothing.
    editor->SetFrameRate(20);
    EXPECT_FALSE(editor->ProjectSaved());
    editor->SetFrameRate(50);
    EXPECT_TRUE(editor->ProjectSaved());

    // The canvas size and a background: unsaved until undone.
    ui.AnswerYes();
    editor->ApplyOptions(300, 200, true);
    EXPECT_FALSE(editor->ProjectSaved());
    editor->Undo();
    EXPECT_TRUE(editor->ProjectSaved());
    QImage sky(20, 10, QImage::Format_RGB32);
    sky.fill(Qt::blue);
    ASSERT_TRUE(sky.save(PathOf("sky.bmp")));
    ui.AnswerChoice(2);  // fill the canvas
    TLoaders(*editor).LoadBackgroundFile(PathOf("sky.bmp"));
    EXPECT_FALSE(editor->ProjectSaved());
    editor->Undo();
    EXPECT_TRUE(editor->ProjectSaved());

    // Visiting frames and changing nothing keeps it saved, and leaves nothing to recover.
    editor->FrameClick(1);
    editor->FrameClick(0);
    editor->StepFrame(TEditor::TFrameStep::Last);
    editor->NextFrame();
    EXPECT_TRUE(editor->ProjectSaved());
}

TEST_F(SaveStateTest, AnOpenedProjectLeftAloneLeavesNothingToRecover)
{
    SaveTwoFrames();
    editor->NewProject();
    editor->OpenProject(PathOf("two.klt"));
    EXPECT_TRUE(editor->NothingToRecover());
    editor->FrameClick(0);
    editor->FrameClick(1);
    editor->StepFrame(TEditor::TFrameStep::Next);
    editor->Wheel(true);
    editor->MouseDown(HandlePoint(0, 0));
    editor->MouseUp();
    EXPECT_TRUE(editor->NothingToRecover());
    editor->SetFrameRate(10);
    EXPECT_FALSE(editor->NothingToRecover());
}

// A file that is not what it was given as is refused with its name and what it is not.
TEST_F(SaveStateTest, RefusalsNameTheFileAndSayWhatItIsNot)
{
    Write("walk.klt", QByteArray("\x89PNG random bytes", 16));
    Write("stick.stk", QByteArray("GIF89a not a figure"));
    Write("back.png", QByteArray("not a picture at all"));
    EXPECT_EQ(MessageOf([&] { editor->OpenProject(PathOf("walk.klt")); }),
              "walk.klt is not a Kelto project (it is not compressed data)");

    TLoaders(*editor).LoadFigureTypeFiles({PathOf("stick.stk")});
    EXPECT_EQ(ui.Messages(), QStringList{"stick.stk is not a Kelto figure type (it is not compressed data)"});
    EXPECT_EQ(MessageOf([&] { TLoaders(*editor).LoadBackgroundFile(PathOf("back.png")); }),
              "back.png: it is not a picture Kelto can read");
    EXPECT_EQ(Project().BackgroundCount(), 1);
}

// A PNG background is kept as a bitmap record, so version-3 files carry it.
TEST_F(SaveStateTest, APngBackgroundIsStoredAndReadBackAsABitmap)
{
    QImage picture(505, 425, QImage::Format_ARGB32);
    picture.fill(QColor(10, 200, 30));
    picture.setPixelColor(0, 0, QColor(0, 0, 0, 0));  // transparent shows white
    ASSERT_TRUE(picture.save(PathOf("field.png")));
    TLoaders(*editor).LoadBackgroundFile(PathOf("field.png"));
    ASSERT_EQ(Project().BackgroundCount(), 2);
    editor->NextFrame();
    editor->SaveProject(PathOf("field"));
    editor->OpenProject(PathOf("field.klt"));

    ASSERT_EQ(Project().BackgroundCount(), 2);
    const TImageGeneral& kept = *Project().Backgrounds[1].Image;
    EXPECT_FALSE(kept.IsJpeg());
    EXPECT_EQ(Project().Backgrounds[1].Name, "field.png");
    EXPECT_EQ(kept.Picture().pixel(100, 100), qRgb(10, 200, 30));
    EXPECT_EQ(kept.Picture().pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(Project().Frames[0].BackgroundIndex, 1);
}

}  // namespace
