// Cameras of frames: their limits, their file section, in-betweens and the view they make.

#include "core/ByteStream.h"
#include "images/ImageGeneral.h"
#include "project/Camera.h"
#include "project/CameraSection.h"
#include "project/FrameDrawing.h"
#include "project/InBetweens.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/RecoveryFile.h"
#include "support/ErrorMessage.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

const QString Damaged = QStringLiteral("that .klt file is damaged");

TCamera Camera(double x, double y, double zoom, double turn) { return TCamera{x, y, zoom, turn}; }

// Three stored frames of one Stickman each.
void FillProject(TProject& project)
{
    for (int i = 0; i < 3; ++i) {
        TFigures frame;
        frame.Items.push_back(project.NewFigure(1));
        project.AppendFrame(frame, 1);
    }
}

// The project data with a hand-made camera section after the version-3 data.
QByteArray WithCameraSection(const TProject& project, const QByteArray& content)
{
    QByteArray data = ProjectData(project);
    data[0] = char(SectionedProjectVersion);
    ByteWriter out(data);
    out.U32(CameraSectionTag);
    out.U32(static_cast<uint32_t>(content.size()));
    out.Bytes(content);
    return data;
}

QByteArray Entries(std::initializer_list<std::pair<uint32_t, TCamera>> entries, int extraCount = 0)
{
    QByteArray bytes;
    ByteWriter out(bytes);
    out.U32(static_cast<uint32_t>(entries.size()) + static_cast<uint32_t>(extraCount));
    for (const auto& [index, camera] : entries) {
        out.U32(index);
        out.F64(camera.X);
        out.F64(camera.Y);
        out.F64(camera.Zoom);
        out.F64(camera.Turn);
    }
    return bytes;
}

TEST(Camera, LimitsAndTurns)
{
    EXPECT_TRUE(TCamera{}.IsDefault());
    EXPECT_TRUE(Camera(-100000, 100000, 0.25, 180).Valid());
    EXPECT_TRUE(Camera(0, 0, 16, -179.5).Valid());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const TCamera& bad : {Camera(0, 0, 0.24, 0), Camera(0, 0, 16.01, 0), Camera(0, 0, 1, -180),
                               Camera(0, 0, 1, 180.5), Camera(100001, 0, 1, 0), Camera(nan, 0, 1, 0),
                               Camera(0, inf, 1, 0), Camera(0, 0, nan, 0), Camera(0, 0, 1, nan)})
        EXPECT_FALSE(bad.Valid()) << bad.X << " " << bad.Y << " " << bad.Zoom << " " << bad.Turn;

    EXPECT_EQ(NormalizedTurn(-180), 180);
    EXPECT_EQ(NormalizedTurn(540), 180);
    EXPECT_EQ(NormalizedTurn(270), -90);
    EXPECT_EQ(NormalizedTurn(-190), 170);
    EXPECT_EQ(NormalizedTurn(45.25), 45.25);

    EXPECT_EQ(Camera(2e5, -2e5, 100, 370).Limited(), Camera(1e5, -1e5, 16, 10));
    EXPECT_EQ(Camera(nan, 0, nan, inf).Limited(), TCamera{});
}

// --- The file section ---------------------------------------------------------------------------

TEST(CameraSection, CamerasRoundTripInVersion4AndDefaultsWriteVersion3)
{
    TProject project;
    FillProject(project);
    const QByteArray plain = ProjectData(project);
    ASSERT_EQ(plain[0], char(ProjectVersion));

    project.Frames[0].Camera = Camera(12.5, -40.25, 2.5, -33.3);
    project.Frames[2].Camera = Camera(-0.1, 0.1, 0.25, 180);
    const QByteArray data = ProjectData(project);
    EXPECT_EQ(data[0], char(SectionedProjectVersion));
    // The version-3 data is unchanged before the section.
    EXPECT_EQ(data.mid(1, plain.size() - 1), plain.mid(1));

    const auto loaded = LoadProjectFromData(data, 50);
    ASSERT_EQ(loaded->FrameCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(loaded->Frames[size_t(i)].Camera, project.Frames[size_t(i)].Camera) << i;
    EXPECT_TRUE(loaded->UnknownSections.empty());
    EXPECT_EQ(ProjectData(*loaded), data);
    // The edited frame after opening takes the last frame's camera on.
    EXPECT_EQ(loaded->EndFrameAfterLoad().Camera, project.Frames[2].Camera);

    // Back to default cameras: the file is version 3 again, byte for byte.
    project.Frames[0].Camera = {};
    project.Frames[2].Camera = {};
    EXPECT_EQ(ProjectData(project), plain);
}

TEST(CameraSection, DamagedSectionsAreRefused)
{
    TProject project;
    FillProject(project);
    const TCamera good = Camera(1, 2, 2, 30);
    const struct {
        const char* What;
        QByteArray Content;
    } cases[] = {
        {"empty", QByteArray()},
        {"count beyond the bytes", Entries({{0, good}}, 1)},
        {"huge count", Entries({}, 0x7FFFFFFF)},
        {"index past the frames", Entries({{3, good}})},
        {"indices out of order", Entries({{1, good}, {0, good}})},
        {"index twice", Entries({{1, good}, {1, good}})},
        {"zoom too small", Entries({{0, Camera(0, 0, 0.2, 0)}})},
        {"zoom not a number", Entries({{0, Camera(0, 0, std::nan(""), 0)}})},
        {"turn past half a turn", Entries({{0, Camera(0, 0, 1, 200)}})},
        {"centre too far", Entries({{0, Camera(1e9, 0, 1, 0)}})},
        {"bytes left over", Entries({{0, good}}) + QByteArray(1, '\0')},
        {"entry cut short", Entries({{0, good}}).chopped(1)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf([&] { LoadProjectFromData(WithCameraSection(project, c.Content), 50); }), Damaged)
            << c.What;

    // The same bytes with a good entry load.
    const auto loaded = LoadProjectFromData(WithCameraSection(project, Entries({{0, good}, {2, good}})), 50);
    EXPECT_EQ(loaded->Frames[0].Camera, good);
    EXPECT_TRUE(loaded->Frames[1].Camera.IsDefault());
    EXPECT_EQ(loaded->Frames[2].Camera, good);
}

TEST(CameraSection, RecoveryKeepsTheEditedFramesCamera)
{
    TProject project;
    FillProject(project);
    project.Frames[1].Camera = Camera(5, 6, 3, 90);
    TRecoveredEdit edit;
    edit.EditedFigures = project.Frames[0];
    const QByteArray withoutCamera = RecoveryData(project, edit);
    edit.EditedFigures.Camera = Camera(-7, 8, 0.5, -45);
    const QByteArray withCamera = RecoveryData(project, edit);
    // A default camera adds nothing.
    EXPECT_EQ(withCamera.size(), withoutCamera.size() + TCamera::RecordSize);

    const TRecovered recovered = ReadRecoveryFile(RecoveryFileBytes(withCamera), 50);
    EXPECT_EQ(recovered.Edit.EditedFigures.Camera, edit.EditedFigures.Camera);
    EXPECT_EQ(recovered.Project->Frames[1].Camera, project.Frames[1].Camera);
    EXPECT_TRUE(ReadRecoveryFile(RecoveryFileBytes(withoutCamera), 50).Edit.EditedFigures.Camera.IsDefault());

    QByteArray badCamera = withCamera;
    ByteWriter(badCamera).F64(0);  // one more double: a record of the wrong length
    EXPECT_EQ(MessageOf([&] { ReadRecoveryFile(RecoveryFileBytes(badCamera), 50); }), DamagedRecoveryMessage);
}

// --- In-betweens --------------------------------------------------------------------------------

TEST(CameraInBetweens, CentreZoomAndTurnFollowTheEasing)
{
    TProject project;
    TFigures a;
    TFigures b;
    a.Camera = Camera(0, 100, 1, 170);
    b.Camera = Camera(80, -100, 4, -150);  // 40 degrees further on, through 180
    // One in-between at t = 0.5; the easing's value there decides everything.
    const struct {
        TEasing Easing;
        double S;
    } cases[] = {{TEasing::Linear, 0.5}, {TEasing::In, 0.25}, {TEasing::Out, 0.75}, {TEasing::InOut, 0.5}};
    for (const auto& c : cases) {
        const TCamera mid = MakeInBetweens(project.FigureTypes, a, b, 1, c.Easing)[0].Camera;
        EXPECT_NEAR(mid.X, 80 * c.S, 1e-9) << EasingName(c.Easing).toStdString();
        EXPECT_NEAR(mid.Y, 100 - 200 * c.S, 1e-9) << EasingName(c.Easing).toStdString();
        EXPECT_NEAR(mid.Zoom, std::pow(4.0, c.S), 1e-9) << EasingName(c.Easing).toStdString();
        EXPECT_NEAR(mid.Turn, NormalizedTurn(170 + 40 * c.S), 1e-9) << EasingName(c.Easing).toStdString();
    }

    // Geometric zoom: equal factors between equal steps (1 -> 8 in three steps of x2).
    a.Camera = Camera(0, 0, 1, 0);
    b.Camera = Camera(0, 0, 16, 0);
    const std::vector<TFigures> frames = MakeInBetweens(project.FigureTypes, a, b, 3, TEasing::Linear);
    EXPECT_NEAR(frames[0].Camera.Zoom, 2, 1e-9);
    EXPECT_NEAR(frames[1].Camera.Zoom, 4, 1e-9);
    EXPECT_NEAR(frames[2].Camera.Zoom, 8, 1e-9);

    // Two default cameras give default cameras, exactly.
    for (const TFigures& frame : MakeInBetweens(project.FigureTypes, TFigures{}, TFigures{}, 4, TEasing::InOut))
        EXPECT_TRUE(frame.Camera.IsDefault());
}

TEST(CameraInBetweens, TurnsTheShorterWay)
{
    const struct {
        double From, To, Half;
    } cases[] = {{-170, 170, 180}, {10, -30, -10}, {90, -90, 180}, {0, 180, 90}, {-179, 179, 180}};
    for (const auto& c : cases)
        EXPECT_NEAR(InBetweenCamera(Camera(0, 0, 1, c.From), Camera(0, 0, 1, c.To), 0.5).Turn, c.Half, 1e-9)
            << c.From << " to " << c.To;
}

// --- What the camera sees -----------------------------------------------------------------------

constexpr int W = 160;
constexpr int H = 120;

// A canvas with a pattern that no turn or shift maps onto itself: blocks of colours that change
// along both axes, and a few thick lines across.
QImage Pattern(int width, int height, double scale)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int bx = int(x / scale) / 10;
            const int by = int(y / scale) / 10;
            image.setPixel(x, y, qRgb((bx * 37) % 256, (by * 53) % 256, ((bx + by) * 91) % 256));
        }
    return image;
}

// The reference: the whole canvas at `scale` cropped and turned by painter transforms, the
// canvas around the picture white.
QImage ReferenceView(const QImage& whole, const TCamera& camera, double scale)
{
    QImage view(whole.size(), QImage::Format_RGB32);
    view.fill(Qt::white);
    QPainter painter(&view);
    painter.translate(view.width() / 2.0, view.height() / 2.0);
    painter.scale(camera.Zoom, camera.Zoom);
    painter.rotate(-camera.Turn);
    painter.translate(-(W / 2.0 + camera.X) * scale, -(H / 2.0 + camera.Y) * scale);
    painter.drawImage(0, 0, whole);
    return view;
}

// The share of pixels that differ by more than a little in any channel.
double DifferentShare(const QImage& a, const QImage& b)
{
    int different = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 8 || std::abs(qGreen(p) - qGreen(q)) > 8 ||
                std::abs(qBlue(p) - qBlue(q)) > 8)
                ++different;
        }
    return double(different) / (a.width() * a.height());
}

TEST(CameraView, MatchesTheReferenceTransform)
{
    const struct {
        TCamera Camera;
    } cases[] = {
        {Camera(0, 0, 2, 0)},        {Camera(30, -20, 1.5, 0)},   {Camera(0, 0, 1, 90)},
        {Camera(-25, 10, 3, 33)},    {Camera(40, 30, 0.5, -120)}, {Camera(0, 0, 16, 180)},
        {Camera(-70, -50, 0.25, 7)}, {Camera(5.5, 2.25, 1.25, -45)},
    };
    for (const double scale : {1.0, 2.0}) {
        const QImage whole = Pattern(int(W * scale), int(H * scale), scale);
        for (const auto& c : cases) {
            QImage view;
            ViewThroughCamera(whole, c.Camera, W, H, view);
            ASSERT_EQ(view.size(), whole.size());
            // Nearest-neighbour sampling may pick the neighbour along block edges only.
            EXPECT_LT(DifferentShare(view, ReferenceView(whole, c.Camera, scale)), 0.03)
                << c.Camera.X << "," << c.Camera.Y << " zoom " << c.Camera.Zoom << " turn " << c.Camera.Turn
                << " scale " << scale;
        }
    }
}

TEST(CameraView, TheTransformMapsTheCameraFrameOntoThePicture)
{
    for (const TCamera& camera : {Camera(0, 0, 1, 0), Camera(12, -7, 2.5, 65), Camera(-30, 4, 0.5, -170)}) {
        const QTransform transform = CameraTransform(camera, W, H, 2.0, 2.0);
        const QPolygonF corners = CameraFrame(camera, W, H);
        const QPointF expected[] = {{0, 0}, {2.0 * W, 0}, {2.0 * W, 2.0 * H}, {0, 2.0 * H}};
        for (int k = 0; k < 4; ++k) {
            const QPointF mapped = transform.map(corners[k]);
            EXPECT_NEAR(mapped.x(), expected[k].x(), 1e-6) << k;
            EXPECT_NEAR(mapped.y(), expected[k].y(), 1e-6) << k;
        }
    }
}

TEST(CameraView, OutsideTheCanvasIsWhiteAndTheDefaultTouchesNothing)
{
    const QImage whole = Pattern(W, H, 1.0);
    // Zoomed out to half: the canvas fills the middle half of the picture, white around it.
    QImage view;
    ViewThroughCamera(whole, Camera(0, 0, 0.5, 0), W, H, view);
    EXPECT_EQ(view.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(view.pixel(W - 1, H - 1), qRgb(255, 255, 255));
    EXPECT_EQ(view.pixel(W / 4 - 1, H / 2), qRgb(255, 255, 255));
    EXPECT_EQ(view.pixel(W / 4 + 1, H / 4 + 1), whole.pixel(3, 3));
    EXPECT_EQ(view.pixel(W / 2 + 1, H / 2 + 1), whole.pixel(W / 2 + 3, H / 2 + 3));
    // Moved past the right edge: the right part is white.
    ViewThroughCamera(whole, Camera(W * 0.75, 0, 1, 0), W, H, view);
    EXPECT_EQ(view.pixel(W / 4 - 2, H / 2), whole.pixel(W - 1, H / 2));
    EXPECT_EQ(view.pixel(W / 4 + 1, H / 2), qRgb(255, 255, 255));

    TCameraView cameraView;
    EXPECT_EQ(&cameraView.Of(whole, TCamera{}, W, H), &whole);
    EXPECT_NE(&cameraView.Of(whole, Camera(0, 0, 2, 0), W, H), &whole);
}

// A frame drawn with figures through the camera at zoom 2 against the whole frame drawn at
// zoom 2 and cropped: the figures land where the reference puts them.
TEST(CameraView, FiguresLandWhereTheReferencePutsThem)
{
    TProject project;
    project.AnimationWidth = W;
    project.AnimationHeight = H;
    TFigures frame;
    frame.Items.push_back(project.NewFigure(1));
    frame.Items[0].SetScale(project.FigureTypes, 0.5f);
    frame.Camera = Camera(10, 5, 2, 0);
    const QImage whole = RenderFrame(project, frame, 1.0f);
    QImage view;
    ViewThroughCamera(whole, frame.Camera, W, H, view);
    EXPECT_LT(DifferentShare(view, ReferenceView(whole, frame.Camera, 1.0)), 0.01);
    // The view is not blank: the Stickman is in it.
    int dark = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            dark += qGray(view.pixel(x, y)) < 100;
    EXPECT_GT(dark, 50);
}

// --- Frames drawn through a camera --------------------------------------------------------------

// Two Stickmen (one red, one small) over a picture that covers only part of the canvas.
void FillCameraScene(TProject& project, bool smooth)
{
    project.AnimationWidth = W;
    project.AnimationHeight = H;
    project.SmoothLines = smooth;
    auto picture = std::make_unique<TImageGeneral>();
    picture->SetBitmap(Pattern(110, 90, 1.0));
    project.AddBackground(std::move(picture), QStringLiteral("blocks.bmp"));
    TFigures frame;
    frame.BackgroundIndex = 1;
    frame.Items.push_back(project.NewFigure(1));
    frame[0].SetScale(project.FigureTypes, 0.7f);
    frame[0].Color = 0x0000FF;
    frame.Items.push_back(project.NewFigure(1));
    frame[1].SetScale(project.FigureTypes, 0.4f);
    frame[1].MoveBy({-45, 25});
    project.AppendFrame(frame, 1);
}

// The camera's view the long way: `whole` is the whole canvas drawn at `wholeScale`; it is
// enlarged by `zoom`, turned and cropped to a picture of `size`, white around the canvas.
QImage CroppedAndTurned(const QImage& whole, const TCamera& camera, double wholeScale, double zoom, QSize size)
{
    QImage view(size, QImage::Format_RGB32);
    view.fill(Qt::white);
    QPainter painter(&view);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, zoom == 1.0);
    painter.translate(size.width() / 2.0, size.height() / 2.0);
    painter.scale(zoom, zoom);
    painter.rotate(-camera.Turn);
    painter.translate(-(W / 2.0 + camera.X) * wholeScale, -(H / 2.0 + camera.Y) * wholeScale);
    painter.drawImage(0, 0, whole);
    return view;
}

// The share of pixels that differ by more than `tolerance` in any channel.
double ShareBeyond(const QImage& a, const QImage& b, int tolerance)
{
    int different = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            different += std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                         std::abs(qBlue(p) - qBlue(q)) > tolerance;
        }
    return double(different) / (a.width() * a.height());
}

// Through a camera a smooth frame equals the whole canvas drawn at the camera's scale (sharp)
// and cropped; a pixel frame equals the pixel frame enlarged nearest-neighbour and cropped.
TEST(CameraRender, MatchesTheWholeCanvasCroppedAndTurned)
{
    const TCamera cameras[] = {
        Camera(0, 0, 2, 0),       Camera(30, -20, 1.5, 0), Camera(-25, 10, 3, 33), Camera(40, 30, 0.5, -120),
        Camera(-20, -35, 4, 90),  Camera(0, 0, 1, 45),     Camera(70, 50, 0.25, 7),
    };
    for (const bool smooth : {true, false}) {
        TProject project;
        FillCameraScene(project, smooth);
        for (const double scale : {1.0, 2.0}) {
            for (const TCamera& camera : cameras) {
                TFigures frame = project.Frames[0];
                frame.Camera = camera;
                const QImage seen = RenderSeenFrame(project, frame, TFrameLook{smooth, scale});
                ASSERT_EQ(seen.size(), QSize(int(W * scale), int(H * scale)));
                frame.Camera = {};
                // Smooth: the whole canvas drawn at the scale times the camera's zoom, only
                // turned and cropped; pixel: the pixel frame at the scale, enlarged.
                const double wholeScale = smooth ? scale * camera.Zoom : scale;
                const QImage whole = RenderFrame(project, frame, TFrameLook{smooth, wholeScale});
                const QImage expected =
                    CroppedAndTurned(whole, camera, wholeScale, smooth ? 1.0 : camera.Zoom, seen.size());
                // Smooth: edges blend a little differently when resampled (the frame drawn at a
                // scale and resampled to the camera instead is off by 1 to 5 % here); pixel:
                // nearest-neighbour sampling may pick the neighbour along the blocks' edges.
                const double tolerance = smooth ? 0.008 : 0.04;
                EXPECT_LT(ShareBeyond(seen, expected, 64), tolerance)
                    << (smooth ? "smooth" : "pixel") << " scale " << scale << " camera " << camera.X << ","
                    << camera.Y << " zoom " << camera.Zoom << " turn " << camera.Turn;
            }
        }
    }
}

// The width over which a row goes from white to dark at the first dark pixel from the left:
// the pixels that are neither (nearly) white nor (nearly) as dark as the line.
int EdgeWidth(const QImage& image, int row)
{
    int x = 0;
    while (x < image.width() && qGray(image.pixel(x, row)) > 235)
        ++x;
    int width = 0;
    while (x < image.width() && qGray(image.pixel(x, row)) > 20) {
        ++width;
        ++x;
    }
    return width;
}

// Pushed in to 400 %, a smooth figure is drawn at that size: its lines are four times as wide
// and their edges as sharp as at 100 % (about a pixel), not enlarged pixels of a small drawing.
TEST(CameraRender, SmoothEdgesStaySharpAt400Percent)
{
    TProject project;
    project.AnimationWidth = W;
    project.AnimationHeight = H;
    project.SmoothLines = true;
    TFigures frame;
    frame.Items.push_back(project.NewFigure(1));
    // Off the pixel grid, so that its edges at 100 % are blended pixels.
    frame[0].MoveBy({0.3f, 0});
    project.AppendFrame(frame, 1);
    // The torso runs straight up from the root: the middle row of the picture crosses it alone.
    const TFloatPoint root = frame[0].Root();
    frame.Camera = Camera(root.X + 0.5 - W / 2.0, root.Y - 30 - H / 2.0, 4, 0);
    const QImage seen = RenderSeenFrame(project, frame, TFrameLook{true, 1.0});
    const int row = H / 2;
    int dark = 0;
    for (int x = 0; x < W; ++x)
        dark += qGray(seen.pixel(x, row)) < 128;
    EXPECT_NEAR(dark, 4 * 7, 2);
    EXPECT_LE(EdgeWidth(seen, row), 2);
    // The same picture turned a quarter: the torso crosses the middle column as sharp.
    frame.Camera.Turn = 90;
    const QImage turned = RenderSeenFrame(project, frame, TFrameLook{true, 1.0}).transformed(QTransform().rotate(90));
    EXPECT_LE(EdgeWidth(turned, turned.height() / 2), 2);
}

}  // namespace
