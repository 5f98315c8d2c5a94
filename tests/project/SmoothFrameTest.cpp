// Smooth lines: the project setting, its file section, and frames drawn smooth at a scale.

#include "core/ByteStream.h"
#include "core/Compression.h"
#include "figure/Figure.h"
#include "figure/FigureDrawing.h"
#include "project/FrameDrawing.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "support/ErrorMessage.h"
#include "support/TestPictures.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

// A project of one user type: a line of `thickness` along the x axis from the root, and a
// circle of diameter 20 after it.
void AddLineAndCircleType(TProject& project, float length, float thickness)
{
    // Segment 0 is the line and segment 1 the circle, so rotating segment 0 swings the circle with
    // it.
    auto type = std::make_unique<TFigureType>();
    type->AddSegment(0, skLine, length, thickness, 0.0, false, 0);
    type->AddSegment(1, skCircle, 20, 2, 0.0, false, 0);
    // Each Add takes the next type index: after LineProject this type is the one the tests use as
    // index 4, next to the line type at index 3.
    project.FigureTypes.Add(std::move(type), QStringLiteral("pole"));
}

// Segment 0 is rotated only for a non-zero angle, so the default of 0 leaves the type's unrotated
// pose, running along the x axis from the root.
TFigures OneFigure(const TProject& project, uint8_t type, TFloatPoint root, double angle = 0)
{
    TFigures frame;
    TFigure figure = project.NewFigure(type);
    figure.PlaceRoot(project.FigureTypes, root);
    if (angle != 0)
        figure.RotateSegment(project.FigureTypes, 0, angle);
    frame.Items.push_back(figure);
    return frame;
}

// How much of the image is covered by black, in pixels: a grey pixel counts in proportion.
double BlackCoverage(const QImage& image)
{
    // Only the green channel is read, so a coloured figure counts by its green alone. A pixel of
    // green 128 adds (255 - 128) / 255, about 0.498.
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += (255 - qGreen(image.pixel(x, y))) / 255.0;
    return sum;
}

// The alpha byte is masked off, so pixels that differ only in alpha count as one colour.
std::set<QRgb> ColoursOf(const QImage& image)
{
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y) & 0xFFFFFF);
    return colours;
}

// Columns of `row` darker than mid-grey.
int DarkRun(const QImage& image, int row)
{
    // Each pixel adds 1 when its green is below 128; green 128 itself counts as light.
    int count = 0;
    for (int x = 0; x < image.width(); ++x)
        count += qGreen(image.pixel(x, row)) < 128;
    return count;
}

// Width 100 and height 60, with smooth lines on. The "unused" type is added first so that the line
// type lands at index 3, the index the tests pass to OneFigure.
TProject& LineProject(TProject& project, float length, float thickness)
{
    project.AnimationWidth = 100;
    project.AnimationHeight = 60;
    project.SmoothLines = true;
    project.FigureTypes.Add(std::make_unique<TFigureType>(), QStringLiteral("unused"));
    auto type = std::make_unique<TFigureType>();
    type->AddSegment(0, skLine, length, thickness, 0.0, false, 0);
    project.FigureTypes.Add(std::move(type), QStringLiteral("line"));
    return project;
}

}  // namespace

// A default-constructed project has smooth lines off; only NewProject turns them on.
TEST(SmoothSetting, NewProjectsAreSmoothAndSaveItAsVersion4)
{
    TProject project;
    EXPECT_FALSE(project.SmoothLines);  // a project read from a file starts without it
    TFigures edited;
    project.NewProject(edited);
    EXPECT_TRUE(project.SmoothLines);
    // A frame is appended so that the saved project holds one frame to write.
    project.AppendFrame(edited, 1);

    // The first byte of the data is the format version.
    const QByteArray smooth = ProjectData(project);
    EXPECT_EQ(smooth[0], SectionedProjectVersion);
    // LoadProjectFromBytes reads the full file form and LoadProjectFromData the bare data; both
    // must keep the setting.
    const auto reloaded = LoadProjectFromBytes(ProjectFileBytes(project), 50);
    EXPECT_TRUE(reloaded->SmoothLines);
    // SMTH is a known section, so reading it leaves nothing in UnknownSections.
    EXPECT_TRUE(reloaded->UnknownSections.empty());
    TProject adopted;
    adopted.Adopt(std::move(*LoadProjectFromData(smooth, 50)));
    EXPECT_TRUE(adopted.SmoothLines);

    // Off, with nothing else new: version 3, and it stays off when read back.
    project.SmoothLines = false;
    const QByteArray pixel = ProjectData(project);
    EXPECT_EQ(pixel[0], ProjectVersion);
    // The 9 extra bytes are one section: a 4-byte tag, a 4-byte length and a 1-byte value, as the
    // section lambda in the next test builds it.
    EXPECT_EQ(smooth.size(), pixel.size() + 9);
    EXPECT_FALSE(LoadProjectFromData(pixel, 50)->SmoothLines);
    adopted.Adopt(std::move(*LoadProjectFromData(pixel, 50)));
    EXPECT_FALSE(adopted.SmoothLines);
}

// Unknown sections must survive a load and save, and a malformed SMTH section must make the whole
// load fail.
TEST(SmoothSetting, KeepsUnknownSectionsAndRefusesBadValues)
{
    TProject project;
    TFigures edited;
    project.NewProject(edited);
    project.AppendFrame(edited, 1);
    project.SmoothLines = false;
    // Smooth lines are off, so this is version-3 data without sections, the base every case below
    // builds on.
    const QByteArray plain = ProjectData(project);
    // The version byte is raised to the sectioned version and the sections are appended after all
    // the version-3 data.
    auto withSections = [&](const QByteArray& sections) {
        QByteArray data = plain;
        data[0] = char(SectionedProjectVersion);
        return data + sections;
    };
    // A section is the 4 tag bytes, a 32-bit length from ByteWriter, then the payload.
    // QByteArray(tag, 4) copies exactly four bytes and no terminator.
    auto section = [](const char* tag, const QByteArray& bytes) {
        QByteArray data(tag, 4);
        ByteWriter out(data);
        out.U32(static_cast<uint32_t>(bytes.size()));
        out.Bytes(bytes);
        return data;
    };

    // "FUTR" stands for a section this reader does not know; it must be carried through unchanged.
    const QByteArray future = section("FUTR", "later");
    // The unknown section comes first here, so the saved order in the next check shows the writer
    // reorders sections.
    const auto loaded = LoadProjectFromData(withSections(future + section("SMTH", QByteArray(1, 1))), 50);
    EXPECT_TRUE(loaded->SmoothLines);
    // Known sections are written first, then the unknown ones.
    EXPECT_EQ(ProjectData(*loaded), withSections(section("SMTH", QByteArray(1, 1)) + future));
    // A file that says "off" explicitly is read as off and saved without the section.
    EXPECT_EQ(ProjectData(*LoadProjectFromData(withSections(section("SMTH", QByteArray(1, 0))), 50)), plain);

    // Each case is refused: a value of 2, an empty payload, and two bytes where one is expected.
    // The hex of the payload names the failing case.
    for (const QByteArray& bad : {QByteArray(1, 2), QByteArray(), QByteArray(2, 1)})
        EXPECT_EQ(MessageOf([&] { LoadProjectFromData(withSections(section("SMTH", bad)), 50); }),
                  DamagedProjectMessage)
            << bad.toHex().constData();
}

// 40 x 6 + pi x 9 is about 268.3 pixels. At scale 2.5 it grows by 6.25 to about 1676.7, with a 1 %
// tolerance of about 16.8.
TEST(SmoothDrawing, LineEdgesAreAntiAliasedAndCoverTheLinesArea)
{
    // A line of length 40 and width 6 with round caps covers 40 x 6 + pi x 3^2 pixels.
    const double area = 40 * 6 + M_PI * 9;
    struct Case {
        double angle;
        double scale;
    };
    // The cases are a horizontal line, two slanted ones and a scale above 1, so coverage is
    // checked off the pixel grid as well.
    for (const Case& c : {Case{0, 1}, Case{0.6, 1}, Case{-2.6, 1}, Case{0.6, 2.5}}) {
        TProject project;
        LineProject(project, 40, 6);
        const QImage image = RenderFrame(project, OneFigure(project, 3, TFloatPoint{50, 30}, c.angle),
                                         TFrameLook{true, c.scale});
        // At scale 2.5 the image is RoundForDrawing(250) by RoundForDrawing(150).
        EXPECT_EQ(image.size(), QSize(RoundForDrawing(100 * c.scale), RoundForDrawing(60 * c.scale)));
        EXPECT_NEAR(BlackCoverage(image), area * c.scale * c.scale, area * c.scale * c.scale * 0.01)
            << c.angle << " " << c.scale;
        // More than 3 colours means the edges hold greys between black and white.
        EXPECT_GT(ColoursOf(image).size(), 3u) << "edges have intermediate greys";
    }
}

TEST(SmoothDrawing, PixelProjectsKeepTheirThreeColoursAndSmoothOnesGrowSharp)
{
    TProject project;
    LineProject(project, 40, 5);
    AddLineAndCircleType(project, 30, 3);
    // Type 4 is the line-and-circle type, slanted by 0.3 so that its edges fall between pixels.
    const TFigures frame = OneFigure(project, 4, TFloatPoint{20, 30}, 0.3);

    project.SmoothLines = false;
    // With smooth lines off, the slanted edges still give only two colours, so no pixel is partly
    // covered.
    EXPECT_EQ(ColoursOf(RenderFrame(project, frame, 1.0f)).size(), 2u);  // black on white, white disc
    project.SmoothLines = true;
    EXPECT_GT(ColoursOf(RenderFrame(project, frame, 1.0f)).size(), 2u);

    // At scale 2 a vertical line is twice as wide, not an enlarged copy of scale 1.
    TProject tall;
    LineProject(tall, 40, 5);
    // Rotated by pi/2, the 40-long line runs vertically from y 10 to y 50. Row 30 at scale 1 and
    // row 60 at scale 2 both cross its middle.
    const TFigures upright = OneFigure(tall, 3, TFloatPoint{50, 10}, M_PI / 2);
    const QImage once = RenderFrame(tall, upright, TFrameLook{true, 1});
    const QImage twice = RenderFrame(tall, upright, TFrameLook{true, 2});
    // A width of 5 gives 5 dark columns and 10 at scale 2, so the line is drawn at the new scale
    // with sharp edges, not stretched and blurred.
    EXPECT_EQ(DarkRun(once, 30), 5);
    EXPECT_EQ(DarkRun(twice, 60), 10);
}

TEST(SmoothDrawing, ScaledRenderMatchesAReferencePainterOnTheSameGeometry)
{
    TProject project;
    TFigures frame;
    // NewProject puts one default figure into the frame; it is moved and posed before rendering.
    project.NewProject(frame);
    project.AnimationWidth = 120;
    project.AnimationHeight = 140;
    frame.Items[0].PlaceRoot(project.FigureTypes, TFloatPoint{60, 70});
    // Segment 1 is rotated so that the pose is not the default one.
    frame.Items[0].RotateSegment(project.FigureTypes, 1, 0.7);
    frame.Items[0].Color = 0x2040C0;
    constexpr double Scale = 3;
    const QImage rendered = RenderFrame(project, frame, TFrameLook{true, Scale});

    // The reference: every segment straight from the pose, handle p at (p + 0.5) x scale.
    QImage reference(rendered.size(), QImage::Format_RGB32);
    reference.fill(Qt::white);
    {
        QPainter painter(&reference);
        painter.setRenderHint(QPainter::Antialiasing);
        const TFigure& figure = frame.Items[0];
        const TFigureType& type = project.FigureTypes.Type(figure.TypeIndex);
        const auto points = figure.PoseOf(project.FigureTypes).Points;
        // For example, at scale 3 a handle at (60, 70) maps to (181.5, 211.5), the centre of the
        // enlarged source pixel.
        const auto at = [&](int handle) {
            const TFloatPoint p = points[static_cast<size_t>(handle)];
            return QPointF((p.X + 0.5) * Scale, (p.Y + 0.5) * Scale);
        };
        for (const TSegmentStruct& seg : type.Segments) {
            painter.setPen(QPen(ToQColor(figure.Color), seg.Thickness * Scale, Qt::SolidLine, Qt::RoundCap));
            // Lines are drawn with round caps. Every other segment kind is drawn as a white-filled
            // circle centred midway between its handles, of diameter Length.
            if (seg.Kind == skLine) {
                painter.drawLine(at(seg.StartHandle), at(seg.EndHandle));
            } else {
                // The white brush stays set for the rest of the drawing, but drawLine does not use
                // the brush.
                painter.setBrush(Qt::white);
                painter.drawEllipse((at(seg.StartHandle) + at(seg.EndHandle)) / 2, seg.Length * Scale / 2,
                                    seg.Length * Scale / 2);
            }
        }
    }
    // The worst per-pixel difference and the sum of all differences.
    int worst = 0;
    int64_t total = 0;
    for (int y = 0; y < rendered.height(); ++y)
        for (int x = 0; x < rendered.width(); ++x) {
            const QRgb a = rendered.pixel(x, y);
            const QRgb b = reference.pixel(x, y);
            // The difference of a pixel is its largest channel difference, from 0 to 255.
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b))});
            worst = std::max(worst, d);
            total += d;
        }
    // The two images may differ by at most 8 levels at any pixel, and by under 0.5 levels on
    // average.
    EXPECT_LE(worst, 8);
    EXPECT_LT(double(total) / (rendered.width() * rendered.height()), 0.5);
    // If neither image had drawn the figure, they would match trivially; this check rules that
    // out.
    EXPECT_GT(BlackCoverage(rendered), 1000) << "the figure was drawn";
}

TEST(SmoothDrawing, PicturesAreResampledSmoothlyOnlyInSmoothProjects)
{
    for (const bool smooth : {false, true}) {
        TProject project;
        project.AnimationWidth = 40;
        project.AnimationHeight = 20;
        project.SmoothLines = smooth;
        TFigures frame;
        // AddBackground's index is narrowed to the frame's 8-bit background index.
        frame.BackgroundIndex = static_cast<uint8_t>(project.AddBackground(TwoColourPicture(), "two"));
        const QImage scaled = RenderFrame(project, frame, 3.0f);
        // 40 x 20 at scale 3 gives 120 x 60.
        ASSERT_EQ(scaled.size(), QSize(120, 60));
        // Points well inside each half keep the picture's pure red and pure blue in both modes.
        EXPECT_EQ(scaled.pixel(10, 30) & 0xFFFFFF, 0xFF0000u);
        EXPECT_EQ(scaled.pixel(110, 30) & 0xFFFFFF, 0x0000FFu);
        // Only smooth resampling adds colours where the two halves meet; a pixel project keeps
        // exactly the two.
        EXPECT_EQ(ColoursOf(scaled).size() > 2, smooth);
    }
}
