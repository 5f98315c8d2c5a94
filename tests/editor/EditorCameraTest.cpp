// The edited frame's camera: its handles on the canvas, its steps in the history, and Next
// Frame carrying it on.

#include "support/EditorFixture.h"

#include "editor/CameraHandles.h"

#include <QTransform>

#include <cmath>

namespace {

class EditorCameraTest : public EditorTest {
protected:
    QPointF Centre() const
    {
        return CameraCenter(editor->Camera(), editor->Project().AnimationWidth, editor->Project().AnimationHeight);
    }
    QPolygonF Corners() const
    {
        return CameraFrame(editor->Camera(), editor->Project().AnimationWidth, editor->Project().AnimationHeight);
    }
    void CameraDrag(QPointF from, QPointF to, double handleSize)
    {
        ASSERT_TRUE(editor->CameraMouseDown(from, handleSize));
        editor->CameraMouseMove((from + to) / 2);
        editor->CameraMouseMove(to);
        editor->CameraMouseUp();
    }
};

const TCamera Start{20, -10, 2, 30};

void ExpectCamera(const TCamera& actual, const TCamera& expected)
{
    EXPECT_NEAR(actual.X, expected.X, 1e-6);
    EXPECT_NEAR(actual.Y, expected.Y, 1e-6);
    EXPECT_NEAR(actual.Zoom, expected.Zoom, 1e-6);
    EXPECT_NEAR(actual.Turn, expected.Turn, 1e-6);
}

TEST_F(EditorCameraTest, HandlesMoveZoomAndTurnAtEveryEditorZoom)
{
    for (const double viewZoom : {0.5, 1.0, 2.0, 4.0}) {
        SCOPED_TRACE(viewZoom);
        const double handleSize = CameraHandleScreenSize / viewZoom;
        // Four screen pixels off a corner, inside the frame.
        const double offCorner = 4 / viewZoom;

        editor->SetCamera(Start);
        const QPointF centre = Centre();
        // Move: a press inside and a drag by (30, 20).
        CameraDrag(centre + QPointF(15, 5), centre + QPointF(45, 25), handleSize);
        ExpectCamera(editor->Camera(), TCamera{Start.X + 30, Start.Y + 20, Start.Zoom, Start.Turn});
        EXPECT_EQ(editor->UndoName(), QStringLiteral("Move Camera"));

        // Zoom: a corner dragged half-way to the centre doubles the zoom, about the centre.
        editor->SetCamera(Start);
        const QPointF corner = Corners()[2];
        const QPointF nearCorner = corner + (centre - corner) * (offCorner / std::hypot(corner.x() - centre.x(),
                                                                                      corner.y() - centre.y()));
        CameraDrag(nearCorner, centre + (nearCorner - centre) / 2, handleSize);
        ExpectCamera(editor->Camera(), TCamera{Start.X, Start.Y, Start.Zoom * 2, Start.Turn});
        EXPECT_EQ(editor->UndoName(), QStringLiteral("Zoom Camera"));

        // Turn: the small handle taken round a quarter clockwise about the centre.
        editor->SetCamera(Start);
        const QPointF handle = CameraTurnHandle(editor->Camera(), Project().AnimationWidth,
                                                Project().AnimationHeight, handleSize);
        const QPointF quarter = centre + QTransform().rotate(90).map(handle - centre);
        CameraDrag(handle, quarter, handleSize);
        EXPECT_NEAR(editor->Camera().Turn, Start.Turn + 90, 1e-6);
        EXPECT_EQ(editor->UndoName(), QStringLiteral("Turn Camera"));

        // A press outside the frame and its handles takes nothing and records nothing.
        const int steps = editor->History().Count();
        EXPECT_FALSE(editor->CameraMouseDown(QPointF(-400, -400), handleSize));
        editor->CameraMouseMove(QPointF(0, 0));
        editor->CameraMouseUp();
        EXPECT_EQ(editor->History().Count(), steps);
    }
}

TEST_F(EditorCameraTest, CornersAreTakenOnlyWithinTheirSizeOnScreen)
{
    editor->SetCamera(Start);
    const QPointF corner = Corners()[0];
    const QPointF inward = (Centre() - corner) / std::hypot(Centre().x() - corner.x(), Centre().y() - corner.y());
    const int w = Project().AnimationWidth;
    const int h = Project().AnimationHeight;
    // Eight screen pixels in from the corner: a corner at zoom 1, the inside at zoom 4.
    EXPECT_EQ(CameraHandleAt(Start, w, h, corner + inward * 4.0, CameraHandleScreenSize), TCameraHandle::Corner);
    EXPECT_EQ(CameraHandleAt(Start, w, h, corner + inward * 2.0, CameraHandleScreenSize / 4), TCameraHandle::Inside);
    EXPECT_EQ(CameraHandleAt(Start, w, h, Centre(), CameraHandleScreenSize), TCameraHandle::Inside);
}

TEST_F(EditorCameraTest, EveryChangeIsAStepThatUndoesAndRedoes)
{
    const TCamera moved{30, 40, 1.5, -60};
    editor->SetCamera(moved, QStringLiteral("Camera"));
    editor->ResetCamera();
    EXPECT_TRUE(editor->Camera().IsDefault());
    EXPECT_EQ(editor->UndoName(), QStringLiteral("Reset Camera"));
    // Limits hold whatever is asked.
    editor->SetCamera(TCamera{0, 0, 100, 450});
    ExpectCamera(editor->Camera(), TCamera{0, 0, TCamera::MaxZoom, 90});

    editor->Undo();
    EXPECT_TRUE(editor->Camera().IsDefault());
    editor->Undo();
    EXPECT_EQ(editor->Camera(), moved);
    editor->Undo();
    EXPECT_TRUE(editor->Camera().IsDefault());
    editor->Redo();
    EXPECT_EQ(editor->Camera(), moved);

    // Setting the camera it has is no step.
    const int steps = editor->History().Count();
    editor->SetCamera(moved);
    EXPECT_EQ(editor->History().Count(), steps);
}

TEST_F(EditorCameraTest, NextFrameCarriesTheCameraOnAndStoredFramesKeepTheirs)
{
    const TCamera first{10, 0, 2, 0};
    const TCamera second{-10, 5, 3, 45};
    editor->SetCamera(first);
    editor->NextFrame();
    EXPECT_EQ(Project().Frames[0].Camera, first);
    EXPECT_EQ(editor->Camera(), first);  // carried on, as the poses are
    editor->SetCamera(second);
    editor->NextFrame();
    EXPECT_EQ(Project().Frames[1].Camera, second);

    // A stored frame's camera changes when the frame is stored, as one step with it.
    editor->FrameClick(0);
    EXPECT_EQ(editor->Camera(), first);
    editor->ResetCamera();
    editor->StoreEditedFrame(true);
    EXPECT_TRUE(Project().Frames[0].Camera.IsDefault());
    editor->Undo();
    EXPECT_EQ(Project().Frames[0].Camera, first);

    // Playback shows each frame through its own camera.
    editor->FrameClick(0);
    editor->Play();
    editor->Tick();
    EXPECT_EQ(editor->ShownCamera(), Project().Frames[0].Camera);
    editor->Tick();
    EXPECT_EQ(editor->ShownCamera(), second);
    editor->Stop();
    EXPECT_EQ(editor->ShownCamera(), editor->Camera());
}

}  // namespace
