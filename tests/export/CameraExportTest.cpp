// Exports show what each frame's camera sees; the default camera leaves them as they were.

#include "core/ByteStream.h"
#include "core/FileIO.h"
#include "export/Export.h"
#include "export/ExportFrames.h"
#include "export/FrameSource.h"
#include "figure/ShrinkBitmap.h"
#include "images/BmpCodec.h"
#include "project/Camera.h"
#include "project/FrameDrawing.h"
#include "project/Project.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// The canvas size. ExpectedViews also passes it to ViewThroughCamera as the view size and divides
// it by the shrink factor, so shrink 3 gives 120/3 = 40 by 90/3 = 30 pixel frames.
constexpr int W = 120;
constexpr int H = 90;

// Four frames of a Stickman walking right; frames 0 and 2 have cameras, 1 and 3 the default,
// so a view left over from the frame before would show.
void FillProject(TProject& project)
{
    project.AnimationWidth = W;
    project.AnimationHeight = H;
    // Frames 1 and 3 take a value-initialised camera, which ExpectedViews tests with IsDefault.
    // Each follows a frame whose camera is not the default.
    const TCamera cameras[] = {{10, -5, 2, 30}, {}, {-20, 0, 0.5, -90}, {}};
    for (int i = 0; i < 4; ++i) {
        TFigures frame;
        frame.Items.push_back(project.NewFigure(TFigureTypeList::StickmanSlot));
        frame[0].SetScale(project.FigureTypes, 0.6f);
        // Each frame moves the figure 8 pixels further right, so frame 3 sits 24 pixels right of
        // frame 0 and no two frames render alike.
        frame[0].MoveBy({8.0f * float(i), 0});
        frame.Camera = cameras[i];
        project.AppendFrame(frame, 1);
    }
}

// What the frames look like with every camera the default, then seen through each camera.
std::vector<QImage> ExpectedViews(const TProject& project, int shrink)
{
    std::vector<QImage> views;
    for (const TFigures& frame : project.Frames) {
        // The reference clears the camera and draws the whole canvas, so the frame's camera is
        // applied only once, by ViewThroughCamera below.
        TFigures whole = frame;
        whole.Camera = {};
        const QImage drawn = RenderFrame(project, whole, 1.0f);
        QImage view = drawn;
        // With a default camera the drawn canvas itself is the expected view. Otherwise
        // ViewThroughCamera writes a W x H view into view.
        if (!frame.Camera.IsDefault())
            ViewThroughCamera(drawn, frame.Camera, W, H, view);
        // Shrink 1 keeps full size. From 2 up the view is reduced with ShrinkBitmap; for example,
        // 3 gives a 40 x 30 image.
        if (shrink >= 2) {
            QImage reduced(W / shrink, H / shrink, QImage::Format_RGB32);
            ShrinkBitmap(view, reduced, shrink);
            view = reduced;
        }
        views.push_back(view);
    }
    return views;
}

// Each case collects one image per project frame from a different export path. Every image is
// compared pixel for pixel with ExpectedViews at that case's shrink factor.
TEST(CameraExport, EveryFramePathShowsTheCamerasView)
{
    TProject project;
    FillProject(project);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    const struct {
        const char* Name;
        int Shrink;
        std::function<std::vector<QImage>()> Frames;
    } cases[] = {
        {"frame source (video, APNG, WebP)", 1,
         [&] {
             std::vector<QImage> frames;
             // The frame source redraws one canvas on each Next, so each image is copied before
             // the source advances.
             TFrameSource source(project);
             while (source.Next())
                 frames.push_back(source.Image().copy());
             return frames;
         }},
        {"GIF frames", 1,
         [&] {
             std::vector<QImage> frames;
             // The second argument is the shrink factor, matching the case's Shrink field of 1
             // here and 3 below.
             TGifFrameRenderer renderer(project, 1);
             for (int i = 0; i < project.FrameCount(); ++i)
                 frames.push_back(renderer.Render(i).copy());
             return frames;
         }},
        {"GIF frames shrunk", 3,
         [&] {
             std::vector<QImage> frames;
             TGifFrameRenderer renderer(project, 3);
             for (int i = 0; i < project.FrameCount(); ++i)
                 frames.push_back(renderer.Render(i).copy());
             return frames;
         }},
        {"BMP series", 1,
         [&] {
             std::vector<QImage> frames;
             const QString base = folder.filePath(QStringLiteral("walk"));
             EXPECT_EQ(ExportBitmaps(project, base, TBitmapOptions{}), TExportResult::Written);
             // With four frames the files are named base0.bmp to base3.bmp. They are converted to
             // RGB32 so QImage equality compares the same format as the rendered views.
             for (int i = 0; i < project.FrameCount(); ++i)
                 frames.push_back(ReadBmpFile(ReadWholeFile(base + QString::number(i) + QStringLiteral(".bmp")))
                                      .convertToFormat(QImage::Format_RGB32));
             return frames;
         }},
    };
    for (const auto& c : cases) {
        const std::vector<QImage> expected = ExpectedViews(project, c.Shrink);
        const std::vector<QImage> frames = c.Frames();
        // ASSERT ends the case on a count mismatch, before the loop could index past the shorter
        // vector.
        ASSERT_EQ(frames.size(), expected.size()) << c.Name;
        for (size_t i = 0; i < frames.size(); ++i)
            EXPECT_EQ(frames[i], expected[i]) << c.Name << ", frame " << i;
    }
    // The camera made a difference: frame 0 is not the whole canvas.
    EXPECT_NE(ExpectedViews(project, 1)[0], RenderFrame(project, project.Frames[0], 1.0f));
}

}  // namespace
