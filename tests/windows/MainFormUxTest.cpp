// The main window as people use it beyond the design: zoom, keys, files from anywhere, recent
// projects and remembered folders, tooltips, and the wheel over the timeline.
#include "core/FileIO.h"
#include "windows/CanvasView.h"
#include "editor/Editor.h"
#include "editor/FolderMemory.h"
#include "windows/GifOptionsForm.h"
#include "windows/MainForm.h"
#include "windows/OptionsForm.h"
#include "windows/ProgressForm.h"
#include "editor/RecentFiles.h"
#include "editor/Settings.h"
#include "windows/TimelineStrip.h"
#include "figure/FigureTypeList.h"
#include "images/BmpCodec.h"
#include "support/ScriptedInteraction.h"
#include "support/TestApplication.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class MainFormUxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureTestApplication();
        ASSERT_TRUE(folder.isValid());
        settingsPath = folder.filePath(QStringLiteral("settings.ini"));
        Start();
    }
    void TearDown() override { EXPECT_TRUE(ui.ScriptFinished()); }

    // A main window as the program makes it, with its settings in the test's own file.
    void Start()
    {
        form.reset();
        settings = std::make_unique<TSettings>(settingsPath);
        form = std::make_unique<TMainForm>(&ui, nullptr, settings.get());
        form->SetProgramFolder(folder.path());
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // Closes the window as the person does and starts the program again.
    void Restart()
    {
        form->close();
        Start();
    }

    TEditor& Editor() { return form->Editor(); }

    // What the window really shows (its backing store) over the visible part of the canvas
    // control: each screen pixel must be the editor's canvas image pixel under it, the image
    // being `screenPerImage` times smaller than the control (the zoom of enlarged pixels, or 1
    // for an image drawn at the zoom itself).
    void ExpectWindowShowsCanvas(int screenPerImage, const char* when)
    {
        QApplication::processEvents();
        TCanvasView* view = form->EditImage();
        const QImage window = form->screen()->grabWindow(form->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage& canvas = Editor().Canvas().Image();
        const QWidget* viewport = form->ScrollBox2()->viewport();
        const QRect seen = QRect(view->mapFrom(viewport, QPoint(0, 0)), viewport->size()).intersected(view->rect());
        ASSERT_GT(seen.width() * seen.height(), 200 * 200) << when;
        int wrong = 0;
        for (int y = seen.top(); y <= seen.bottom(); ++y)
            for (int x = seen.left(); x <= seen.right(); ++x) {
                const QPoint at = view->mapTo(form.get(), QPoint(x, y));
                wrong += window.pixel(at) != (canvas.pixel(x / screenPerImage, y / screenPerImage) | 0xFF000000);
            }
        EXPECT_EQ(wrong, 0) << when;
    }
    QPoint Handle(int figure, int handle)
    {
        const TFloatPoint p = Editor().EditedFigures()[figure].Points()[static_cast<size_t>(handle)];
        return QPoint(static_cast<int>(std::lround(p.X)), static_cast<int>(std::lround(p.Y)));
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : form.get();
        QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
    }
    void Wheel(QWidget* widget, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
        QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &wheel);
    }
    QString SaveProjectFile(const QString& name, int frames)
    {
        for (int i = 0; i < frames; ++i)
            Editor().NextFrame();
        Editor().SaveProject(folder.filePath(name));
        return folder.filePath(name + QStringLiteral(".klt"));
    }

    QTemporaryDir folder;
    QString settingsPath;
    TScriptedInteraction ui;
    std::unique_ptr<TSettings> settings;
    std::unique_ptr<TMainForm> form;
};

// --- Zoom -------------------------------------------------------------------------------------

TEST_F(MainFormUxTest, At200PercentEveryCanvasPixelIsATwoByTwoSquare)
{
    Editor().SetSmoothLines(false);  // the pixel look's enlarged pixels
    form->SetCanvasZoom(2.0);
    ASSERT_EQ(form->EditImage()->size(), QSize(1010, 850));
    const QImage shown = form->EditImage()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage& canvas = Editor().Canvas().Image();
    // The Stickman and its handle marks lie around the canvas centre.
    int differences = 0;
    for (int y = 150; y < 280; ++y)
        for (int x = 200; x < 305; ++x) {
            const QRgb expected = canvas.pixel(x, y) | 0xFF000000;
            for (const QPoint& d : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)})
                differences += shown.pixel(2 * x + d.x(), 2 * y + d.y()) != expected;
        }
    EXPECT_EQ(differences, 0);
    // Something was drawn there: the figure's black lines.
    int black = 0;
    for (int y = 300; y < 560; ++y)
        for (int x = 400; x < 610; ++x)
            black += (shown.pixel(x, y) & 0xFFFFFF) == 0;
    EXPECT_GT(black, 100);
}

TEST_F(MainFormUxTest, ADragAt200PercentTurnsTheSegmentAsAt100Percent)
{
    const auto drag = [this](double zoom, QPoint offset) {
        form->New1Click();
        form->SetCanvasZoom(zoom);
        const QPoint hand = Handle(0, 5);
        // Anywhere on the hand's enlarged mark takes it.
        const QPoint press = QPoint(static_cast<int>(hand.x() * zoom), static_cast<int>(hand.y() * zoom)) + offset;
        QTest::mousePress(form->EditImage(), Qt::LeftButton, {}, press);
        QTest::mouseMove(form->EditImage(), QPoint(static_cast<int>(120 * zoom), static_cast<int>(140 * zoom)));
        QTest::mouseRelease(form->EditImage(), Qt::LeftButton, {}, QPoint(0, 0));
        return Editor().EditedFigures()[0].Angles;
    };
    form->New1Click();
    const auto untouched = Editor().EditedFigures()[0].Angles;
    const auto atActualSize = drag(1.0, QPoint());
    EXPECT_NE(atActualSize, untouched);
    EXPECT_EQ(drag(2.0, QPoint(1, 1)), atActualSize);
    EXPECT_EQ(drag(2.0, QPoint()), atActualSize);
}

// Zoomed in, a canvas pixel is a square of control pixels, and a press anywhere in the square
// is on that canvas pixel, its lower right corner too: the last pixel of a handle's area still
// takes the handle, and the drag ends on the canvas pixel under the pointer.
TEST_F(MainFormUxTest, AtWholeZoomsTheLowerRightOfACanvasPixelIsStillThatPixel)
{
    const auto drag = [this](double zoom, QPoint press, QPoint to) {
        const int z = static_cast<int>(zoom);
        const QPoint last(z - 1, z - 1);  // the lower right control pixel of a canvas pixel
        form->ScrollBox2()->ensureVisible(z * press.x(), z * press.y(), 50 * z, 50 * z);
        QApplication::processEvents();
        QTest::mousePress(form->EditImage(), Qt::LeftButton, {}, z * press + last);
        const int target = Editor().DragTarget();
        QTest::mouseMove(form->EditImage(), z * to + last);
        QTest::mouseRelease(form->EditImage(), Qt::LeftButton, {}, z * to + last);
        return std::make_pair(target, Editor().EditedFigures()[0].Angles);
    };
    const TFigure& figure = Editor().EditedFigures()[0];
    const TFigureTypeList& types = Editor().Project().FigureTypes;
    const QPoint hand = Handle(0, 5);
    const int handTarget = figure.HandleAt(types, TPoint{hand.x(), hand.y()});
    ASSERT_GE(handTarget, 0);
    // The lower right corner of the hand's area (the area is a square).
    QPoint corner = hand;
    for (int y = hand.y() - 8; y <= hand.y() + 8; ++y)
        for (int x = hand.x() - 8; x <= hand.x() + 8; ++x)
            if (figure.HandleAt(types, TPoint{x, y}) == handTarget)
                corner = QPoint(std::max(corner.x(), x), std::max(corner.y(), y));
    ASSERT_EQ(figure.HandleAt(types, TPoint{corner.x(), corner.y()}), handTarget);
    const QPoint to = corner + QPoint(-6, 9);
    const auto atActualSize = drag(1.0, corner, to);
    ASSERT_EQ(atActualSize.first, handTarget);

    for (const double zoom : {2.0, 4.0}) {
        SCOPED_TRACE(testing::Message() << zoom * 100 << " %");
        form->New1Click();
        form->SetCanvasZoom(zoom);
        const auto zoomed = drag(zoom, corner, to);
        EXPECT_EQ(zoomed.first, handTarget) << "the press missed the hand";
        EXPECT_EQ(zoomed.second, atActualSize.second) << "the drag ended elsewhere";
    }
}

// What the window really shows (its backing store, which only the repainted parts change)
// after a drag at 400 %: every on-screen pixel of the canvas is the canvas pixel under it, so
// no changed part was left unpainted, also when the hand jumps far between two steps.
TEST_F(MainFormUxTest, At400PercentTheWindowShowsTheCanvasAfterEveryDragStep)
{
    Editor().SetSmoothLines(false);  // the pixel look's enlarged pixels
    form->SetCanvasZoom(4.0);
    const QPoint hand = Handle(0, 5);
    form->ScrollBox2()->ensureVisible(4 * hand.x(), 4 * hand.y(), 300, 300);
    QApplication::processEvents();
    TCanvasView* view = form->EditImage();
    const auto expectShownAsCanvas = [&](const char* when) { ExpectWindowShowsCanvas(4, when); };
    expectShownAsCanvas("before the drag");

    // The hand swings in small steps and one large; then the whole figure jumps far and back.
    QTest::mousePress(view, Qt::LeftButton, {}, 4 * hand + QPoint(2, 1));
    ASSERT_GE(Editor().DragTarget(), 0);
    for (const QPoint to : {QPoint(-3, 4), QPoint(-6, 9), QPoint(40, 30), QPoint(-30, -20)}) {
        QTest::mouseMove(view, 4 * (hand + to));
        expectShownAsCanvas("while the hand swings");
    }
    QTest::mouseRelease(view, Qt::LeftButton, {}, 4 * (hand + QPoint(-30, -20)));
    const QPoint root = Handle(0, 0);
    QTest::mousePress(view, Qt::LeftButton, {}, 4 * root + QPoint(1, 3));
    ASSERT_EQ(Editor().DragTarget(), TEditor::DragWholeFigure);
    for (const QPoint to : {QPoint(-90, -60), QPoint(0, 0)}) {
        QTest::mouseMove(view, 4 * (root + to));
        expectShownAsCanvas("while the figure jumps");
    }
    QTest::mouseRelease(view, Qt::LeftButton, {}, 4 * root);
    expectShownAsCanvas("after the drags");
}

// A smooth project is drawn at the zoom itself: the window shows the editor's canvas image one
// pixel per screen pixel, before and during a drag at 400 %.
TEST_F(MainFormUxTest, At400PercentASmoothCanvasIsDrawnAtTheZoom)
{
    ASSERT_TRUE(Editor().Project().SmoothLines);
    form->SetCanvasZoom(4.0);
    ASSERT_EQ(Editor().Canvas().Image().size(), QSize(2020, 1700));
    const QPoint hand = Handle(0, 5);
    form->ScrollBox2()->ensureVisible(4 * hand.x(), 4 * hand.y(), 300, 300);
    QApplication::processEvents();
    TCanvasView* view = form->EditImage();
    const auto expectShownAsCanvas = [&](const char* when) { ExpectWindowShowsCanvas(1, when); };
    expectShownAsCanvas("before the drag");
    QTest::mousePress(view, Qt::LeftButton, {}, 4 * hand + QPoint(2, 1));
    ASSERT_GE(Editor().DragTarget(), 0);
    for (const QPoint to : {QPoint(-3, 4), QPoint(40, 30), QPoint(-30, -20)}) {
        QTest::mouseMove(view, 4 * (hand + to));
        expectShownAsCanvas("while the hand swings");
    }
    QTest::mouseRelease(view, Qt::LeftButton, {}, 4 * (hand + QPoint(-30, -20)));
    // Back to 100 %: the canvas is drawn at its own size again.
    form->SetCanvasZoom(1.0);
    EXPECT_EQ(Editor().Canvas().Image().size(), QSize(505, 425));
}

TEST_F(MainFormUxTest, ZoomKeysStepAndFitFollowsTheWindow)
{
    Key(Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(form->EditImage()->Zoom(), 1.5);
    Key(Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(form->EditImage()->Zoom(), 2.0);
    // The pane scrolls over the larger canvas.
    EXPECT_GT(form->ScrollBox2()->horizontalScrollBar()->maximum(), 0);
    Key(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(form->EditImage()->Zoom(), 1.5);
    Key(Qt::Key_0, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(form->EditImage()->Zoom(), 1.0);
    EXPECT_EQ(form->EditImage()->size(), QSize(505, 425));
    for (int i = 0; i < 12; ++i)
        form->ZoomOut();
    EXPECT_DOUBLE_EQ(form->EditImage()->Zoom(), TCanvasView::MinZoom);
    for (int i = 0; i < 12; ++i)
        form->ZoomIn();
    EXPECT_DOUBLE_EQ(form->EditImage()->Zoom(), TCanvasView::MaxZoom);

    // Fit on a small window: the whole canvas in the pane, no scroll bars; it grows with the window.
    form->resize(420, 360);
    form->ZoomToFitAction()->trigger();
    QApplication::processEvents();  // the pane lays out its scroll bars
    const double small = form->EditImage()->Zoom();
    EXPECT_LT(small, 1.0);
    EXPECT_EQ(form->ScrollBox2()->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(form->ScrollBox2()->verticalScrollBar()->maximum(), 0);
    const QRect shownCanvas = form->EditImage()->geometry().translated(form->EditImage()->parentWidget()->pos());
    EXPECT_TRUE(form->ScrollBox2()->viewport()->rect().contains(shownCanvas))
        << shownCanvas.x() << "," << shownCanvas.y() << " " << shownCanvas.width() << "x" << shownCanvas.height() << " in "
        << form->ScrollBox2()->viewport()->width() << "x" << form->ScrollBox2()->viewport()->height();
    form->resize(1200, 1000);
    EXPECT_GT(form->EditImage()->Zoom(), 1.0);
    Key(Qt::Key_0, Qt::ControlModifier);
    form->resize(420, 360);
    EXPECT_DOUBLE_EQ(form->EditImage()->Zoom(), 1.0);
}

TEST_F(MainFormUxTest, CtrlWheelOverTheCanvasZoomsAndThePlainWheelStillStepsFigures)
{
    form->FigureComboBox()->activated(0);
    ASSERT_EQ(Editor().CurrentFigure(), 1);
    Wheel(form->EditImage(), 120, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(form->EditImage()->Zoom(), 1.5);
    EXPECT_EQ(Editor().CurrentFigure(), 1);
    Wheel(form->EditImage(), -120);
    EXPECT_EQ(Editor().CurrentFigure(), 0);
    EXPECT_DOUBLE_EQ(form->EditImage()->Zoom(), 1.5);
}

// --- Keyboard ---------------------------------------------------------------------------------

TEST_F(MainFormUxTest, KeysStepFramesAppendAndPlay)
{
    // From start-up on, without a click first.
    ASSERT_TRUE(QApplication::focusWidget()) << "no focus";
    ASSERT_EQ(QApplication::focusWidget(), form->EditImage()) << QApplication::focusWidget()->metaObject()->className();
    for (int i = 0; i < 3; ++i)
        Key(Qt::Key_Return);
    ASSERT_EQ(Editor().FrameCount(), 3);
    const struct {
        int Key;
        int Frame;
    } steps[] = {{Qt::Key_Left, 2}, {Qt::Key_Left, 1}, {Qt::Key_Home, 0}, {Qt::Key_End, 2}, {Qt::Key_Right, -1}};
    for (const auto& step : steps) {
        Key(step.Key);
        EXPECT_EQ(Editor().EditedFrame(), step.Frame) << step.Key;
    }
    form->NextFrameButton()->setFocus();
    Key(Qt::Key_Space);
    EXPECT_TRUE(Editor().Playing());
    EXPECT_EQ(Editor().FrameCount(), 3);  // Space did not press the focused button
    Key(Qt::Key_Space);
    EXPECT_FALSE(Editor().Playing());
}

TEST_F(MainFormUxTest, ATextFieldWithTheFocusKeepsItsKeys)
{
    Editor().NextFrame();
    form->UpdateControls();
    QSpinBox* repeat = form->RepeatSpinEdit();
    repeat->setFocus();
    repeat->selectAll();
    QTest::keyClicks(repeat, QStringLiteral("7"));
    for (const int key : {Qt::Key_Left, Qt::Key_Home, Qt::Key_Space, Qt::Key_Return})
        Key(key);
    EXPECT_EQ(Editor().FrameCount(), 1);
    EXPECT_EQ(Editor().EditedFrame(), -1);
    EXPECT_FALSE(Editor().Playing());
    // Enter in the figure type list still adds a figure.
    form->FigureComboBox()->setFocus();
    Key(Qt::Key_Return);
    EXPECT_EQ(Editor().EditedFigures().Count(), 2);
    EXPECT_EQ(Editor().FrameCount(), 1);
}

TEST_F(MainFormUxTest, EveryButtonAndFieldHasATooltipAndTheKeysAreShown)
{
    TOptionsForm options(Editor());
    TProgressForm progress;
    TGifOptionsForm gifOptions(progress);
    for (QWidget* window : std::initializer_list<QWidget*>{form.get(), &options, &progress, &gifOptions})
        for (QWidget* control : window->findChildren<QWidget*>()) {
            const bool isControl = qobject_cast<QAbstractButton*>(control) ||
                                   qobject_cast<QAbstractSpinBox*>(control) || qobject_cast<QComboBox*>(control);
            if (isControl && control->isVisibleTo(window)) {
                EXPECT_FALSE(control->toolTip().isEmpty())
                    << window->windowTitle().toStdString() << ": " << control->metaObject()->className();
            }
        }
    EXPECT_FALSE(form->RateScrollBar()->toolTip().isEmpty());
    EXPECT_EQ(form->PlayButton()->toolTip(), "play animation (Space)");
    EXPECT_EQ(form->NextFrameButton()->toolTip(), "add this frame to the animation and start the next (Return)");
    EXPECT_EQ(form->PreviousFrameAction()->shortcut(), QKeySequence(Qt::Key_Left));
    EXPECT_EQ(form->ZoomActualSizeAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_0));
}

// --- The wheel over the timeline --------------------------------------------------------------

TEST_F(MainFormUxTest, TheWheelOverTheTimelineScrollsItAndKeepsTheFigure)
{
    for (int i = 0; i < 20; ++i)
        Editor().NextFrame();
    form->FigureComboBox()->activated(0);
    form->UpdateControls();
    QScrollBar* bar = form->ScrollBox1()->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    Wheel(form->TimelineStrip(), 120);
    EXPECT_EQ(bar->value(), bar->maximum() - (Editor().ThumbWidth() + 3));
    Wheel(form->ScrollBox1()->viewport(), -240);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(Editor().CurrentFigure(), 1);

    // The open figure type list scrolls its entries; the figures stay as they are.
    form->FigureComboBox()->showPopup();
    Wheel(form->FigureComboBox()->view()->viewport(), -120);
    form->FigureComboBox()->hidePopup();
    EXPECT_EQ(Editor().CurrentFigure(), 1);
}

// --- Files from anywhere ----------------------------------------------------------------------

TEST_F(MainFormUxTest, FilesGivenToTheProgramAreOpenedOrLoadedByTheirKind)
{
    const QString project = SaveProjectFile(QStringLiteral("walk"), 2);
    TFigureType type;
    type.Assign(Editor().Project().FigureTypes.Type(TFigureTypeList::StickmanSlot));
    type.SaveToFile(folder.filePath(QStringLiteral("Dancer.stk")));
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(Qt::red);
    WriteFileAtomically(folder.filePath(QStringLiteral("sky.bmp")), WriteBmp(picture));
    form->New1Click();
    Editor().NextFrame();  // unsaved: opening the project asks the save question first

    ui.AnswerNo();
    ui.AnswerChoice(2);  // the picture is smaller than the canvas: fill it
    form->OpenFiles({project, folder.filePath(QStringLiteral("Dancer.stk")), folder.filePath(QStringLiteral("sky.bmp")),
                     folder.filePath(QStringLiteral("notes.txt"))});
    EXPECT_EQ(ui.Questions(), QStringList{TEditor::SaveQuestion});
    EXPECT_EQ(Editor().FrameCount(), 2);
    EXPECT_TRUE(Editor().FigureTypeNames().contains(QStringLiteral("dancer")));
    EXPECT_TRUE(Editor().BackgroundNames().contains(QStringLiteral("sky.bmp")));
    ASSERT_EQ(ui.Messages().size(), 1);
    EXPECT_TRUE(ui.Messages()[0].startsWith(QStringLiteral("cannot open"))) << ui.Messages()[0].toStdString();
}

TEST_F(MainFormUxTest, AFileDroppedOnTheWindowIsOpened)
{
    const QString project = SaveProjectFile(QStringLiteral("drop"), 3);
    form->New1Click();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(project)});
    QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &drop);
    QTRY_COMPARE(Editor().FrameCount(), 3);

    QMimeData text;
    text.setUrls({QUrl::fromLocalFile(folder.filePath(QStringLiteral("notes.txt")))});
    QDragEnterEvent refused(QPoint(300, 300), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    refused.setAccepted(false);
    QApplication::sendEvent(form.get(), &refused);
    EXPECT_FALSE(refused.isAccepted());
}

TEST_F(MainFormUxTest, OpenRecentIsKeptAcrossARestartAndForgetsMissingFiles)
{
    const QString first = SaveProjectFile(QStringLiteral("first"), 1);
    const QString second = SaveProjectFile(QStringLiteral("second"), 2);
    Restart();
    form->OpenRecentMenu()->popup(QPoint());  // filled as it opens
    const QList<QAction*> entries = form->OpenRecentMenu()->actions();
    form->OpenRecentMenu()->hide();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0]->text(), QDir::toNativeSeparators(second));
    EXPECT_EQ(entries[1]->text(), QDir::toNativeSeparators(first));
    entries[1]->trigger();
    EXPECT_EQ(Editor().FrameCount(), 1);

    QFile::remove(second);
    form->OpenRecent(second);
    ASSERT_EQ(ui.Messages().size(), 1);
    EXPECT_TRUE(ui.Messages()[0].contains(QStringLiteral("Open Recent")));
    EXPECT_EQ(TRecentFiles(*settings).Files(), QStringList{first});
}

TEST_F(MainFormUxTest, OpenRecentShowsEightOfAHandEditedLongerList)
{
    QStringList paths;
    for (int i = 0; i < 11; ++i)
        paths << folder.filePath(QStringLiteral("p%1.klt").arg(i));
    form.reset();
    settings.reset();
    QFile file(settingsPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[General]\nRecentProjects=" + paths.join(QStringLiteral(", ")).toUtf8() + "\n");
    file.close();
    Start();
    form->OpenRecentMenu()->popup(QPoint());  // filled as it opens
    QStringList shown;
    for (const QAction* entry : form->OpenRecentMenu()->actions())
        shown << entry->text();
    form->OpenRecentMenu()->hide();
    QStringList expected;
    for (const QString& path : paths.mid(0, TRecentFiles::MaxCount))
        expected << QDir::toNativeSeparators(path);
    EXPECT_EQ(shown, expected);
}

TEST(RecentFiles, KeepsTheLastEightNewestFirstEachOnce)
{
    QTemporaryDir folder;
    TSettings settings(folder.filePath(QStringLiteral("s.ini")));
    TRecentFiles recent(settings);
    for (int i = 0; i < 10; ++i)
        recent.Add(folder.filePath(QStringLiteral("p%1.klt").arg(i)));
    recent.Add(folder.filePath(QStringLiteral("p5.klt")));
    const QStringList files = recent.Files();
    ASSERT_EQ(files.size(), TRecentFiles::MaxCount);
    EXPECT_EQ(files[0], folder.filePath(QStringLiteral("p5.klt")));
    EXPECT_EQ(files[1], folder.filePath(QStringLiteral("p9.klt")));
    EXPECT_EQ(files.last(), folder.filePath(QStringLiteral("p2.klt")));  // p5 was still in the list
}

TEST_F(MainFormUxTest, DialogsStartInTheFolderLastUsedAlsoAfterARestart)
{
    const QString project = SaveProjectFile(QStringLiteral("saved"), 1);
    ui.AnswerOpen(project);
    form->OpenAnimation1Click();
    EXPECT_EQ(ui.Calls().back().Open.InitialFolder, folder.filePath(QStringLiteral("animations")));
    Restart();
    ui.AnswerCancel(TScriptedInteraction::TCallKind::OpenFile);
    form->OpenAnimation1Click();
    EXPECT_EQ(ui.Calls().back().Open.InitialFolder, folder.path());

    // The figure type dialog starts in its library folder until a folder was used for figure types.
    ui.AnswerCancel(TScriptedInteraction::TCallKind::OpenFiles);
    form->LoadFigure1Click();
    EXPECT_EQ(ui.Calls().back().Open.InitialFolder, folder.filePath(QStringLiteral("figures")));
}

TEST_F(MainFormUxTest, TheWindowRemembersItsSize)
{
    form->resize(900, 700);
    Restart();
    EXPECT_EQ(form->size(), QSize(900, 700));
}

}  // namespace
