// View › "Camera", "Reset Camera" and "Preview Through Camera" in the main window, driven by
// simulated mouse and keyboard events.
#include "editor/Editor.h"
#include "editor/CameraHandles.h"
#include "project/FrameDrawing.h"
#include "windows/CanvasView.h"
#include "windows/MainForm.h"
#include "windows/TimelineStrip.h"
#include "support/ScriptedInteraction.h"
#include "support/TestApplication.h"

#include <QAction>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class CameraWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureTestApplication();
        form = std::make_unique<TMainForm>(&ui, nullptr, nullptr);
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    void TearDown() override { EXPECT_TRUE(ui.ScriptFinished()); }

    TEditor& Editor() { return form->Editor(); }
    TCanvasView* Canvas() { return form->EditImage(); }
    QAction* Action(const QString& text)
    {
        for (QAction* action : form->findChildren<QAction*>())
            if (action->text() == text)
                return action;
        ADD_FAILURE() << "no action " << text.toStdString();
        return nullptr;
    }
    // A canvas point as a point of the control at its zoom.
    QPoint OnScreen(QPointF canvasPoint) { return (canvasPoint * Canvas()->Zoom()).toPoint() + Canvas()->Origin(); }
    // Scrolls the canvas pane so that a point of the control is in sight, where a click reaches it.
    void BringIntoSight(QPoint point)
    {
        auto* box = qobject_cast<QScrollArea*>(Canvas()->parentWidget()->parentWidget()->parentWidget());
        ASSERT_NE(box, nullptr);
        const QPoint inPane = Canvas()->mapToParent(point);
        box->ensureVisible(inPane.x(), inPane.y(), 20, 20);
    }
    void Drag(QPoint from, QPoint to)
    {
        QTest::mousePress(Canvas(), Qt::LeftButton, {}, from);
        QTest::mouseMove(Canvas(), (from + to) / 2);
        QTest::mouseMove(Canvas(), to);
        QTest::mouseRelease(Canvas(), Qt::LeftButton, {}, to);
    }

    TScriptedInteraction ui;
    std::unique_ptr<TMainForm> form;
};

TEST_F(CameraWindowTest, TheCamerasHandlesMoveAndZoomItAtEveryCanvasZoom)
{
    QTest::keyClick(form.get(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(Canvas()->CameraShown());
    const int w = Editor().Project().AnimationWidth;
    const int h = Editor().Project().AnimationHeight;
    for (const double zoom : {0.5, 1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        Canvas()->SetZoom(zoom);
        Editor().SetCamera(TCamera{0, 0, 2, 0});
        const TFloatPoint root = Editor().EditedFigures()[0].Root();

        // A drag inside the camera moves the camera, not the figure under the pointer.
        const QPointF centre = CameraCenter(Editor().Camera(), w, h);
        Drag(OnScreen(centre + QPointF(30, 10)), OnScreen(centre + QPointF(30, 10)) + QPoint(40, -20));
        EXPECT_NEAR(Editor().Camera().X, 40 / zoom, 1.5 / zoom);
        EXPECT_NEAR(Editor().Camera().Y, -20 / zoom, 1.5 / zoom);
        EXPECT_EQ(Editor().EditedFigures()[0].Root(), root);
        EXPECT_EQ(Editor().UndoName(), QStringLiteral("Move Camera"));

        // The top left corner dragged to the centre's distance halved: twice the zoom.
        const QPointF now = CameraCenter(Editor().Camera(), w, h);
        const QPointF corner = CameraFrame(Editor().Camera(), w, h)[0];
        Drag(OnScreen(corner), OnScreen(now + (corner - now) / 2));
        EXPECT_NEAR(Editor().Camera().Zoom, 4, 0.1);

        // Undo takes the zoom back, then the move.
        QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_NEAR(Editor().Camera().Zoom, 2, 1e-9);
        QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Editor().Camera(), (TCamera{0, 0, 2, 0}));
    }

    // Reset Camera from the menu, one step.
    Editor().SetCamera(TCamera{5, 5, 3, 10});
    Action(QStringLiteral("Reset Camera"))->trigger();
    EXPECT_TRUE(Editor().Camera().IsDefault());
    EXPECT_TRUE(Action(QStringLiteral("Undo Reset Camera")) != nullptr);
}

// A camera zoomed out past the canvas has its corners and its turn handle off the canvas: each
// is drawn there and taken there, at every canvas zoom.
TEST_F(CameraWindowTest, HandlesOffTheCanvasAreShownAndTaken)
{
    const int w = Editor().Project().AnimationWidth;
    const int h = Editor().Project().AnimationHeight;
    const TCamera wide{-20, 15, 0.7, 0};
    Editor().SetCamera(wide);
    QTest::keyClick(form.get(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(Canvas()->CameraShown());
    for (const double zoom : {0.5, 1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        form->SetCanvasZoom(zoom);
        const QPolygonF corners = CameraFrame(wide, w, h);
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            Editor().SetCamera(wide);
            form->UpdateControls();
            const QPoint corner = OnScreen(corners[k]);
            // Off the canvas, inside the control, and drawn: the handle's red outline is there.
            ASSERT_FALSE(QRectF(0, 0, w, h).contains(corners[k]));
            ASSERT_TRUE(Canvas()->rect().contains(corner));
            BringIntoSight(corner);
            const QImage shot = Canvas()->grab(QRect(corner - QPoint(6, 6), QSize(13, 13))).toImage();
            int red = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    red += c.red() > 150 && c.green() < 110 && c.blue() < 110;
                }
            EXPECT_GT(red, 4);
            // Dragged half-way to the centre: twice the zoom, about the same centre.
            const QPointF centre = CameraCenter(wide, w, h);
            Drag(corner, OnScreen(centre + (corners[k] - centre) / 2));
            EXPECT_NEAR(Editor().Camera().Zoom, 1.4, 0.05);
            EXPECT_EQ(Editor().UndoName(), QStringLiteral("Zoom Camera"));
        }
        // Back to the default camera, the room shrinks to the handles on the canvas's corners.
        Editor().SetCamera(TCamera{});
        form->UpdateControls();
        EXPECT_LE(Canvas()->Origin().x(), CameraHandleScreenSize);
        EXPECT_LE(Canvas()->width(), int(w * zoom) + 2 * CameraHandleScreenSize);
    }
    // Without the camera shown there is no room around the canvas.
    QTest::keyClick(form.get(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Canvas()->Origin(), QPoint(0, 0));
}

TEST_F(CameraWindowTest, PreviewShowsWhatTheCameraSeesAndThumbnailsShowItsFrame)
{
    Editor().SetCamera(TCamera{-40, 20, 2, 30});
    QTest::mouseClick(form->NextFrameButton(), Qt::LeftButton);
    Action(QStringLiteral("Preview Through Camera"))->trigger();
    ASSERT_TRUE(Canvas()->PreviewThroughCamera());
    ASSERT_TRUE(Editor().Canvas().Smooth());
    // The stored frame shown (no handle marks) is what an export of it at the canvas zoom shows:
    // drawn through the camera from the figures, so it is sharp at every zoom.
    Editor().ScrubTo(0);
    for (const double zoom : {1.0, 2.0}) {
        Canvas()->SetZoom(zoom);
        const QImage expected =
            RenderSeenFrame(Editor().Project(), Editor().Project().Frames[0], FrameLookOf(Editor().Project(), zoom));
        EXPECT_EQ(Canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32), expected) << zoom;
    }
    Editor().EndScrub();
    Canvas()->SetZoom(1.0);
    const QImage& canvas = Editor().Canvas().Image();

    // A press on the preview lands where the camera shows it: on the figure's root.
    const TFloatPoint root = Editor().EditedFigures()[0].Root();
    const QTransform transform = CameraTransform(Editor().Camera(), canvas.width(), canvas.height(), 1, 1);
    const QPoint shownRoot = transform.map(QPointF(root.X, root.Y)).toPoint();
    EXPECT_EQ(Canvas()->CanvasPixelAt(shownRoot + QPointF(0.5, 0.5)), QPoint(std::lround(root.X), std::lround(root.Y)));

    // The thumbnail keeps the whole canvas, with the camera's frame in red on it.
    Action(QStringLiteral("Preview Through Camera"))->trigger();
    auto* strip = form->findChild<TTimelineStrip*>();
    ASSERT_NE(strip, nullptr);
    const QImage shot = strip->grab(Editor().ThumbnailRect(0)).toImage();
    int red = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            red += c.red() > 150 && c.green() < 110 && c.blue() < 110;
        }
    EXPECT_GT(red, 10);
}

}  // namespace
