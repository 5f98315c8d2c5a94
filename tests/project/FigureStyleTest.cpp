// Styled figure types: segment colours, opacities and circle insides, and fills; their file
// sections, how they are drawn in both looks, and what the figure's own changes do to them.

#include "core/ByteStream.h"
#include "figure/Figure.h"
#include "figure/FigureDrawing.h"
#include "project/FrameDrawing.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "support/ErrorMessage.h"
#include "support/SectionBytes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A flag: a pole from the root to the right (segment 0), a line down from its end (segment 1)
// and a circle hanging from that (segment 2); the fill is the triangle of handles 0, 1, 2.
std::unique_ptr<TFigureType> FlagType()
{
    auto type = std::make_unique<TFigureType>();
    type->AddSegment(0, skLine, 60, 3, 0.0, false, 0);
    type->AddSegment(1, skLine, 60, 3, M_PI / 2, false, 0);
    type->AddSegment(2, skCircle, 24, 2, M_PI / 2, false, 0);
    return type;
}

void Style(TFigureType& type)
{
    TSegmentStyle& pole = type.Styles.Edit(0, type.SegmentCount);
    pole.HasColor = true;
    pole.Color = 0x0000FF;  // red
    type.Styles.Edit(1, type.SegmentCount).Opacity = 50;
    TSegmentStyle& head = type.Styles.Edit(2, type.SegmentCount);
    head.Inside = TCircleInside::Other;
    head.InsideColor = 0x00FF00;
    type.Styles.Fills.push_back(TFill{{0, 1, 2}, 0xFF0000, 100});  // blue
}

struct TScene {
    TProject Project;
    TFigures Frame;
    uint8_t Slot = 0;

    explicit TScene(bool smooth)
    {
        Project.AnimationWidth = 260;
        Project.AnimationHeight = 180;
        Project.SmoothLines = smooth;
        auto type = FlagType();
        Style(*type);
        Slot = static_cast<uint8_t>(Project.FigureTypes.Add(std::move(type), QStringLiteral("flag")));
        TFigure figure = Project.NewFigure(Slot);
        figure.PlaceRoot(Project.FigureTypes, TFloatPoint{130, 30});
        figure.Color = 0x000000;
        Frame.Items.push_back(figure);
    }

    TFigure& Figure() { return Frame.Items[0]; }
    TFloatPoint Handle(int h) { return Figure().PoseOf(Project.FigureTypes).Points[static_cast<size_t>(h)]; }
    QRgb At(const QImage& image, TFloatPoint p) { return image.pixel(int(std::floor(p.X)), int(std::floor(p.Y))) & 0xFFFFFF; }
    TFloatPoint Between(TFloatPoint a, TFloatPoint b) { return TFloatPoint{(a.X + b.X) / 2, (a.Y + b.Y) / 2}; }
    TFloatPoint Centroid() { return TFloatPoint{(Handle(0).X + Handle(1).X + Handle(2).X) / 3, (Handle(0).Y + Handle(1).Y + Handle(2).Y) / 3}; }
};

}  // namespace

TEST(FigureStyles, StyledTypesAreVersion2AndUnstyledOnesKeepTheirVersion1Bytes)
{
    auto plain = FlagType();
    const QByteArray version1 = plain->ToFileData();
    // Styles that say nothing beyond the defaults leave the file as it was.
    plain->Styles.Edit(1, plain->SegmentCount);
    EXPECT_EQ(plain->ToFileData(), version1);

    auto styled = FlagType();
    Style(*styled);
    TFigureType loaded;
    const TFileLayout layout = loaded.LoadFromFileData(styled->ToFileData());
    EXPECT_EQ(layout.Version, SectionedStkVersion);
    EXPECT_EQ(loaded.Styles, styled->Styles);
    EXPECT_TRUE(loaded.UnknownSections.empty());
    TFigureType copy;
    copy.Assign(loaded);
    EXPECT_EQ(copy.Styles, styled->Styles);
}

TEST(FigureStyles, DamagedStylesAreRefusedAndChangeNothing)
{
    auto type = FlagType();
    Style(*type);
    // The style bytes of the flag, then each case damages one field.
    QByteArray styles;
    ByteWriter out(styles);
    WriteStyles(out, type->Styles);
    struct Case {
        const char* what;
        int at;
        char value;
    };
    // Segment styles are 11 bytes each after the count; the fills start at 1 + 33.
    const Case cases[] = {{"style count", 0, 2},      {"flags", 1, 2},           {"colour above 24 bits", 5, 1},
                          {"opacity 101", 6, 101},    {"inside 4", 7, 4},        {"fill of two handles", 35, 2},
                          {"handle beyond", 36, 9}};
    TFigureType target;
    target.LoadFromFileData(FlagType()->ToFileData());
    for (const Case& c : cases) {
        QByteArray bad = styles;
        bad[c.at] = c.value;
        auto sectioned = FlagType();
        // Build a version-2 file by hand: the uncompressed form is read as well.
        QByteArray content(1, char(SectionedStkVersion));
        ByteWriter w(content);
        sectioned->SaveToStream(w);
        content += Section("STYL", bad);
        EXPECT_FALSE(MessageOf([&] { target.LoadFromFileData(content); }).isEmpty()) << c.what;
        EXPECT_FALSE(target.Styles.IsStyled()) << c.what;
    }
    // The good bytes load.
    QByteArray content(1, char(SectionedStkVersion));
    ByteWriter w(content);
    type->SaveToStream(w);
    target.LoadFromFileData(content + Section("STYL", styles));
    EXPECT_EQ(target.Styles, type->Styles);
}

TEST(FigureStyles, ProjectsKeepTheirTypesStyles)
{
    TScene scene(false);
    scene.Project.AppendFrame(scene.Frame, 1);
    const QByteArray data = ProjectData(scene.Project);
    EXPECT_EQ(data[0], SectionedProjectVersion);
    const auto loaded = LoadProjectFromData(data, 50);
    EXPECT_EQ(loaded->FigureTypes.Type(scene.Slot).Styles, scene.Project.FigureTypes.Type(scene.Slot).Styles);
    EXPECT_EQ(ProjectData(*loaded), data);
    TProject adopted;
    adopted.Adopt(std::move(*LoadProjectFromData(data, 50)));
    EXPECT_EQ(ProjectData(adopted), data);

    // A slot out of order or beyond the types is damaged.
    for (const char slot : {char(1), char(9)}) {
        QByteArray entry(1, 1);
        entry += slot;
        entry += QByteArray(2, 0);  // no segment styles, no fills
        TProject plain;
        plain.FigureTypes.Add(FlagType(), QStringLiteral("flag"));
        QByteArray bad = ProjectData(plain);
        bad[0] = char(SectionedProjectVersion);
        EXPECT_EQ(MessageOf([&] { LoadProjectFromData(bad + Section("TSTY", entry), 50); }), DamagedProjectMessage);
    }
}

TEST(FigureStyles, ColoursOpacityInsidesAndFillsAreDrawnWhereTheGeometrySays)
{
    for (const bool smooth : {false, true}) {
        SCOPED_TRACE(smooth ? "smooth" : "pixel");
        TScene scene(smooth);
        const auto check = [&](const char* when) {
            SCOPED_TRACE(when);
            const QImage image = RenderFrame(scene.Project, scene.Frame, 1.0f);
            EXPECT_EQ(scene.At(image, scene.Between(scene.Handle(0), scene.Handle(1))), 0xFF0000u) << "own red";
            EXPECT_EQ(scene.At(image, scene.Between(scene.Handle(2), scene.Handle(3))), 0x00FF00u) << "green inside";
            EXPECT_EQ(scene.At(image, scene.Centroid()), 0x0000FFu) << "the blue fill";
        };
        check("as posed");
        // The right edge of the half-opaque line lies outside the fill: half black on white.
        const TFloatPoint edge = scene.Between(scene.Handle(1), scene.Handle(2));
        const QRgb half = scene.At(RenderFrame(scene.Project, scene.Frame, 1.0f), TFloatPoint{edge.X + 1, edge.Y});
        EXPECT_NEAR(qGreen(half), 0x80, 2);
        EXPECT_EQ(qRed(half), qGreen(half));
        scene.Figure().Flip(scene.Project.FigureTypes);
        check("flipped");
        scene.Figure().SetScale(scene.Project.FigureTypes, 1.2f);
        check("scaled");
        scene.Figure().RotateSegment(scene.Project.FigureTypes, 1, 0.5);
        check("turned");

        // The Colour command's colour reaches only the segments without a colour of their own.
        scene.Figure().Color = 0x00FFFF;  // yellow
        scene.Project.FigureTypes.Type(scene.Slot).Styles.Segments[1].Opacity = 100;
        const QImage image = RenderFrame(scene.Project, scene.Frame, 1.0f);
        EXPECT_EQ(scene.At(image, scene.Between(scene.Handle(0), scene.Handle(1))), 0xFF0000u);
        EXPECT_EQ(scene.At(image, scene.Between(scene.Handle(1), scene.Handle(2))), 0xFFFF00u);

        // An empty circle shows what lies behind it; one of its own colour is solid.
        TSegmentStyle& head = scene.Project.FigureTypes.Type(scene.Slot).Styles.Segments[2];
        head.Inside = TCircleInside::Empty;
        EXPECT_EQ(scene.At(RenderFrame(scene.Project, scene.Frame, 1.0f), scene.Between(scene.Handle(2), scene.Handle(3))),
                  0xFFFFFFu);
        head.Inside = TCircleInside::Own;
        EXPECT_EQ(scene.At(RenderFrame(scene.Project, scene.Frame, 1.0f), scene.Between(scene.Handle(2), scene.Handle(3))),
                  0xFFFF00u);

        // A see-through circle's inside is its colour over the white behind it, with none of the
        // outline's colour showing through.
        head.Inside = TCircleInside::Other;
        head.InsideColor = 0x00FF00;
        head.Opacity = 50;
        const QRgb inside = scene.At(RenderFrame(scene.Project, scene.Frame, 1.0f), scene.Between(scene.Handle(2), scene.Handle(3)));
        EXPECT_EQ(qGreen(inside), 0xFF);
        EXPECT_NEAR(qRed(inside), 0x80, 2);
        EXPECT_NEAR(qBlue(inside), 0x80, 2);
    }
}

TEST(FigureStyles, DeletingASegmentKeepsStylesAndFillsInStep)
{
    auto type = FlagType();
    Style(*type);
    type->AddSegment(1, skLine, 20, 2, -M_PI / 2, false, 0);  // segment 3, handle 4, from handle 1
    type->Styles.Edit(3, type->SegmentCount).Opacity = 30;
    type->Styles.Fills.push_back(TFill{{0, 4, 1, 3}, 0x123456, 80});
    ASSERT_TRUE(type->DeleteSegment(2));  // the circle: handle 3 goes, handle 4 becomes 3
    ASSERT_EQ(type->Styles.Segments.size(), 3u);
    EXPECT_EQ(type->Styles.Segments[2].Opacity, 30);
    ASSERT_EQ(type->Styles.Fills.size(), 2u);
    EXPECT_EQ(type->Styles.Fills[1].Handles, (std::vector<uint8_t>{0, 3, 1}));
    ASSERT_TRUE(type->DeleteSegment(2));
    // The four-cornered fill is down to two handles and gone; the triangle never used handle 3.
    EXPECT_EQ(type->Styles.Fills.size(), 1u);
}
