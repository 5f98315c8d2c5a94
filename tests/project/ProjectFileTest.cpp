/*
 * Tests reading and writing .klt projects. ProjectData gives the uncompressed byte layout, while
 * ProjectFileBytes and SaveProject give the compressed file that the two loaders parse back.
 * Helpers build a rich project with user stick and sprite types, a JPEG and a bitmap background
 * and several frames, and OldFile writes the version-2 layout. The tests check byte-exact layouts
 * and round trips, limits on list sizes, names and data size, and exact posing of loaded figures.
 * They also check that truncated, inconsistent or wrong-version input throws KeltoError with its
 * message, while the current project stays unchanged.
 */
#include "core/ByteStream.h"
#include "core/Compression.h"
#include "core/FileIO.h"
#include "core/KeltoError.h"
#include "images/BmpCodec.h"
#include "images/JpegCodec.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "support/ErrorMessage.h"
#include "support/ProjectDataLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace {

// Fixed test picture: red steps by 9 per column and green by 3 per row, both wrapping at 256, and
// blue is 100. Images can therefore be compared pixel for pixel after a round trip.
QImage Gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 9) & 255, (y * 3) & 255, 100));
    return image;
}

// A user type with a line segment and then a circle segment.
std::unique_ptr<TFigureType> StickType()
{
    auto type = std::make_unique<TFigureType>();
    type->AddSegment(0, skLine, 40, 5, 4.0, false, 0);
    type->AddSegment(1, skCircle, 12, 2, 1.0, true, 0);
    return type;
}

// A sprite type with one 6 by 4 image and one sprite segment. IsSpriteType is true for it, so its
// figure records carry a flip byte.
std::unique_ptr<TFigureType> SpriteType()
{
    auto type = std::make_unique<TFigureType>();
    type->SetImageCount(1);
    type->Images[0]->LoadFromBitmap(Gradient(6, 4));
    type->AddSegment(0, skSprite, 6, 10, 0.0, false, 0);
    return type;
}

// A JPEG background; the loader must hand back these same compressed bytes.
std::unique_ptr<TImageGeneral> JpegBackground()
{
    auto picture = std::make_unique<TImageGeneral>();
    picture->LoadJpeg(EncodeJpeg(Gradient(32, 24), 80));
    return picture;
}

std::unique_ptr<TImageGeneral> BitmapBackground()
{
    auto picture = std::make_unique<TImageGeneral>();
    picture->SetBitmap(Gradient(20, 10));
    return picture;
}

// A project with user types (stick and sprite), both kinds of background and several frames.
void FillRichProject(TProject& project)
{
    project.AnimationWidth = 320;
    project.AnimationHeight = 240;
    project.FrameRate = 17;
    project.AddBackground(JpegBackground(), QStringLiteral("sky.jpg"));
    project.AddBackground(BitmapBackground(), QStringLiteral("wall.bmp"));
    project.FigureTypes.Add(StickType(), QStringLiteral("pole"));
    project.FigureTypes.Add(SpriteType(), QStringLiteral("Sprite1"));
    for (int i = 0; i < 4; ++i) {
        TFigures frame;
        frame.BackgroundIndex = static_cast<uint8_t>(i % 3);
        for (uint8_t type = 1; type <= 3; ++type) {
            TFigure figure = project.NewFigure(type);
            figure.RotateSegment(project.FigureTypes, 0, 0.3 * i);
            figure.MoveBy(TFloatPoint{static_cast<float>(i), static_cast<float>(-i)});
            figure.Color = 0x123456u * type;
            figure.SetScale(project.FigureTypes, 1.0f + 0.25f * i);
            if (i % 2 == 1)
                figure.Flip(project.FigureTypes);
            frame.Items.push_back(figure);
        }
        project.AppendFrame(frame, static_cast<uint16_t>(i + 1));
    }
}

// Wraps raw layout bytes in the compressed form that LoadProjectFromBytes reads.
QByteArray Compressed(const QByteArray& data)
{
    QByteArray file;
    CompressStream(data, file, 3);
    return file;
}

// Version-2 data as the older format lays it out.
struct OldFile {
    uint8_t backgroundFlag = 0;
    QByteArray backgroundRecord;  // kind byte and body
    bool withType = true;
    int frames = 2;

    // Layout: version 2, background flag, width 200, height 150, then the optional background
    // record. Next comes a type count (3 with the pole, 2 without) with the type record and its
    // length-prefixed name. Last are the frame count and, per frame, a figure count of 2 and two
    // figure records. Unlike version 3, no repeat counts and no frame rate are written.
    QByteArray Data() const
    {
        QByteArray data;
        ByteWriter out(data);
        out.U8(2);
        out.U8(backgroundFlag);
        out.I32(200);
        out.I32(150);
        if (backgroundFlag != 0)
            out.Bytes(backgroundRecord);
        TFigureTypeList types;
        if (withType) {
            types.Add(StickType(), QStringLiteral("pole"));
            out.U8(3);
            types.Type(2).SaveToStream(out);
            out.U8(4);
            out.Bytes("pole", 4);
        } else {
            out.U8(2);
        }
        out.I32(frames);
        for (int i = 0; i < frames; ++i) {
            out.U8(2);
            TFigure stickman;
            stickman.SetFigureType(types, 1);
            // Each frame's Stickman is moved by (50 + i, 60), so each frame has a different root.
            stickman.MoveBy(TFloatPoint{50.0f + i, 60});
            stickman.SaveToStream(out, types);
            TFigure pole;
            pole.SetFigureType(types, withType ? 2 : 1);
            pole.SaveToStream(out, types);
        }
        return data;
    }
};

}  // namespace

// NewProject gives 505 by 425, one Stickman and rate 50. The bytes add up as 9 header bytes + 2
// count bytes + 4 for the frame count + a frame of 2 + 1 + 1 + 97 + 4 for the rate = 120. The
// 97-byte figure record holds type, scale, colour, ten 8-byte angles and the root's x and y.
TEST(ProjectFile, OneFrameWithOneStickmanIs120Bytes)
{
    TProject project;
    TFigures edited;
    project.NewProject(edited);
    project.SmoothLines = false;  // the version-3 layout
    project.AppendFrame(edited, 1);
    const QByteArray data = ProjectData(project);
    ASSERT_EQ(data.size(), 120);

    ByteReader in(data, QStringLiteral("damaged"));
    EXPECT_EQ(in.U8(), 3);
    EXPECT_EQ(in.I32(), 505);
    EXPECT_EQ(in.I32(), 425);
    EXPECT_EQ(in.U8(), 1);   // backgrounds: only the white one
    EXPECT_EQ(in.U8(), 2);   // figure types: none stored
    EXPECT_EQ(in.I32(), 1);  // frames
    EXPECT_EQ(in.U16(), 1);  // repeat count
    EXPECT_EQ(in.U8(), 0);   // white background
    EXPECT_EQ(in.U8(), 1);   // one figure
    EXPECT_EQ(in.U8(), 1);   // Stickman
    EXPECT_EQ(in.F32(), 1.0f);
    EXPECT_EQ(in.U32(), 0u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(in.F64(), edited[0].Angles[static_cast<size_t>(i)]);
    EXPECT_EQ(in.F32(), 252.0f);
    EXPECT_EQ(in.F32(), 212.0f);
    EXPECT_EQ(in.I32(), 50);  // frame rate
    EXPECT_TRUE(in.AtEnd());
}

// A figure record is a type byte, scale and colour, a flip byte only for sprite types, 8 bytes per
// segment angle and 8 bytes of root.
TEST(ProjectFile, FlipByteOnlyForTypesWithImages)
{
    TProject project;
    project.FigureTypes.Add(StickType(), QStringLiteral("pole"));
    project.FigureTypes.Add(SpriteType(), QStringLiteral("sprite"));
    for (uint8_t type = 2; type <= 3; ++type) {
        TFigure figure = project.NewFigure(type);
        QByteArray record;
        ByteWriter out(record);
        figure.SaveToStream(out, project.FigureTypes);
        const int segments = project.FigureTypes.Type(type).SegmentCount;
        const int flip = project.FigureTypes.Type(type).IsSpriteType() ? 1 : 0;
        EXPECT_EQ(record.size(), 1 + 4 + 4 + flip + 8 * segments + 8) << int(type);
    }
}

// Save, compressed load and save again must give identical bytes. The loaded project also keeps
// names, JPEG bytes, bitmap pixels, the flip and each figure's pose.
TEST(ProjectFile, SaveLoadSaveGivesIdenticalBytes)
{
    TProject project;
    FillRichProject(project);
    const QByteArray first = ProjectData(project);

    const auto loaded = LoadProjectFromBytes(Compressed(first), 50);
    EXPECT_EQ(ProjectData(*loaded), first);
    EXPECT_EQ(loaded->AnimationWidth, 320);
    EXPECT_EQ(loaded->FrameRate, 17);
    ASSERT_EQ(loaded->BackgroundCount(), 3);
    EXPECT_EQ(loaded->Backgrounds[1].Name, QStringLiteral("sky.jpg"));
    EXPECT_TRUE(loaded->Backgrounds[1].Image->IsJpeg());
    EXPECT_EQ(loaded->Backgrounds[1].Image->JpegData(), project.Backgrounds[1].Image->JpegData());
    EXPECT_EQ(loaded->Backgrounds[2].Image->Picture(), Gradient(20, 10));
    // Two built-in slots plus the two user types.
    ASSERT_EQ(loaded->FigureTypeCount(), 4);
    EXPECT_EQ(loaded->FigureTypes.Name(3), QStringLiteral("Sprite1"));
    EXPECT_EQ(loaded->FrameRepeats, (std::vector<uint16_t>{1, 2, 3, 4}));
    const TFigure& original = project.Frames[3][2];
    const TFigure& back = loaded->Frames[3][2];
    EXPECT_TRUE(back.Flipped);
    // PoseOf computes the pose from the loaded angles; it must equal the saved figure's points and
    // bounds.
    const TFigure::TPose pose = back.PoseOf(loaded->FigureTypes);
    EXPECT_EQ(pose.Points, original.Points());
    EXPECT_EQ(pose.Bounds, original.Bounds());

    // Adopting and saving again still gives the same bytes.
    TProject current;
    // A loaded project handed to Adopt must still save to the same bytes.
    current.Adopt(std::move(*LoadProjectFromData(first, 50)));
    EXPECT_EQ(ProjectData(current), first);
}

TEST(ProjectFile, FullListsAndTheLargestRepeatCountSaveAndLoadBack)
{
    // 254 figure types (252 stored), 255 backgrounds (254 stored) and a repeat count of 65535;
    // a figure of the last type on the last background.
    TProject project;
    // This fills every slot up to MaxFigureTypes − 1, so type 253 is the last one.
    for (int slot = TFigureTypeList::FirstUserSlot; slot < TProject::MaxFigureTypes; ++slot)
        project.FigureTypes.Add(StickType(), QStringLiteral("type %1").arg(slot));
    for (int i = 1; i < TProject::MaxBackgrounds; ++i) {
        auto picture = std::make_unique<TImageGeneral>();
        picture->SetBitmap(Gradient(1, 1));
        project.AddBackground(std::move(picture), QStringLiteral("back %1").arg(i));
    }
    TFigures frame;
    // 254 is the last background index: white at 0 plus 254 pictures.
    frame.BackgroundIndex = 254;
    frame.Items.push_back(project.NewFigure(253));
    project.AppendFrame(frame, 65535);

    const QByteArray data = ProjectData(project);
    const auto loaded = LoadProjectFromData(data, 50);
    EXPECT_EQ(loaded->FigureTypeCount(), 254);
    EXPECT_EQ(loaded->FigureTypes.Name(253), QStringLiteral("type 253"));
    EXPECT_EQ(loaded->BackgroundCount(), 255);
    EXPECT_EQ(loaded->Backgrounds[254].Name, QStringLiteral("back 254"));
    EXPECT_EQ(loaded->Frames[0].BackgroundIndex, 254);
    EXPECT_EQ(loaded->Frames[0][0].TypeIndex, 253);
    EXPECT_EQ(loaded->FrameRepeats, std::vector<uint16_t>{65535});
    EXPECT_EQ(ProjectData(*loaded), data);

    // One type more than the list can hold is refused.
    project.FigureTypes.Add(StickType(), QStringLiteral("type 254"));
    // The saver still writes this project with 255 types, but the loader refuses it as damaged.
    EXPECT_EQ(MessageOf([&] { LoadProjectFromData(ProjectData(project), 50); }),
              QStringLiteral("that .klt file is damaged"));
}

// Loading poses every figure from its stored angles with the cosines and sines shared across
// frames; the poses must be exactly those the plain forward pass gives. The frames share most
// angles, as an animation's do; one type has more segments than a figure keeps inside itself.
TEST(ProjectFile, LoadedFiguresArePosedExactlyAsTheirAnglesSay)
{
    TProject project;
    auto big = std::make_unique<TFigureType>();
    // 20 segments, more than a figure keeps inline, as checked at the end. Segments 0, 3, 6 and so
    // on are circles, and the base angles grow by 0.1.
    for (int i = 0; i < 20; ++i)
        big->AddSegment(static_cast<uint8_t>(i), i % 3 ? skLine : skCircle, 10.5f + i, 3, 0.1 * i, false, 0);
    project.FigureTypes.Add(std::move(big), QStringLiteral("Chain"));
    TFigures frame;
    frame.Items.push_back(project.NewFigure(TFigureTypeList::StickmanSlot));
    frame.Items.push_back(project.NewFigure(2));
    frame[1].SetScale(project.FigureTypes, 1.75f);
    // Forty frames. Each changes one angle of each figure and moves the Stickman, so consecutive
    // frames share most angles.
    for (int f = 0; f < 40; ++f) {
        frame[0].RotateSegment(project.FigureTypes, f % 10, 0.37 * (f % 7) - 1.1);
        frame[1].RotateSegment(project.FigureTypes, f % 20, -0.05 * f);
        frame[0].MoveBy(TFloatPoint{1.25f, -0.5f});
        project.AppendFrame(frame, 1);
    }
    const QByteArray data = ProjectData(project);
    const auto loaded = LoadProjectFromBytes(Compressed(data), 50);
    EXPECT_EQ(ProjectData(*loaded), data);
    for (const TFigures& stored : loaded->Frames) {
        for (const TFigure& figure : stored.Items) {
            // Reference pose from a copy run through the plain forward pass and bounds
            // calculation. It is compared exactly, with no tolerance.
            TFigure plain = figure;
            plain.ForwardPass(loaded->FigureTypes);
            plain.CalculateBounds(loaded->FigureTypes);
            const TFigure::TPose pose = figure.PoseOf(loaded->FigureTypes);
            ASSERT_EQ(pose.Points, plain.Points());
            ASSERT_EQ(pose.Bounds, plain.Bounds());
        }
    }
    // The chain's pose has more points than TFigure::InlineHandles, so larger figures are covered
    // too.
    EXPECT_GT(loaded->Frames[0][1].PoseOf(loaded->FigureTypes).Points.size(), TFigure::InlineHandles);
}

TEST(ProjectFile, LoadedFiguresAnswerHitTestsAsTheFiguresTheyWereSavedFrom)
{
    TProject project;
    FillRichProject(project);
    const auto loaded = LoadProjectFromBytes(ProjectFileBytes(project), 50);
    for (int i = 0; i < project.FrameCount(); ++i) {
        for (int k = 0; k < project.Frames[static_cast<size_t>(i)].Count(); ++k) {
            const TFigure& original = project.Frames[static_cast<size_t>(i)][k];
            const TFigure& back = loaded->Frames[static_cast<size_t>(i)][k];
            // One probe far outside every figure, plus each of the original's handles rounded to
            // whole pixels.
            std::vector<TPoint> probes{TPoint{-500, -500}};
            for (const TFloatPoint& p : original.Points())
                probes.push_back(TPoint{Round(p.X), Round(p.Y)});
            for (const TPoint& p : probes)
                EXPECT_EQ(back.HandleAt(loaded->FigureTypes, p), original.HandleAt(project.FigureTypes, p))
                    << "frame " << i << " figure " << k << " at " << p.X << ", " << p.Y;
            // Asking did not pose the figure: it still holds only its data.
            EXPECT_FALSE(back.Posed());
        }
    }
}

// Whether a stored pose stays within drawable coordinates is decided without the forward pass
// when the root is far enough inside; near the edge the handles themselves decide.
TEST(ProjectFile, PosesNearTheCoordinateLimitAreJudgedByTheirHandles)
{
    TProject source;
    TFigures edited;
    source.NewProject(edited);
    source.SmoothLines = false;  // the version-3 layout, nothing after the frame rate
    source.AppendFrame(edited, 1);
    const QByteArray good = ProjectData(source);
    // With nothing after the frame rate, the last 12 bytes are root x, root y and the rate, so
    // root x starts 12 bytes from the end. The ten 8-byte angles end just before it, 80 bytes
    // earlier.
    const qsizetype rootX = good.size() - 12;
    const qsizetype firstAngle = rootX - 80;
    // Copies the good data with value's raw bytes, in native byte order, written at the given
    // offset.
    const auto with = [&good](qsizetype at, auto value) {
        QByteArray data = good;
        data.replace(at, sizeof value, QByteArray(reinterpret_cast<const char*>(&value), sizeof value));
        return data;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // How far the Stickman's leftmost handle lies left of its root (less than 100 pixels).
    float left = 0;
    for (const TFloatPoint& p : edited[0].Points())
        left = std::max(left, edited[0].Root().X - p.X);
    ASSERT_GT(left, 2);
    struct Case {
        const char* what;
        QByteArray data;
        bool loads;
    };
    // The cases probe a limit of ±1e7. A root beyond it is refused. A root inside whose leftmost
    // handle, left/2 pixels of room away, passes −1e7 is also refused, while with left + 2 pixels
    // of room it loads. A NaN root and an infinite angle are refused, but a huge finite angle
    // loads.
    const Case cases[] = {
        {"root far inside", with(rootX, -9.0e6f), true},
        {"root close to the limit, handles inside", with(rootX, 9.9999e6f), true},
        {"root beyond the limit", with(rootX, 1.0001e7f), false},
        {"root inside, a handle beyond", with(rootX, -1.0e7f + left / 2), false},
        {"root inside, every handle inside", with(rootX, -1.0e7f + left + 2), true},
        {"root not a number", with(rootX, std::numeric_limits<float>::quiet_NaN()), false},
        {"huge but finite angle", with(firstAngle, 1e300), true},
        {"infinite angle", with(firstAngle, inf), false},
    };
    for (const Case& c : cases) {
        if (c.loads)
            EXPECT_NO_THROW(LoadProjectFromData(c.data, 50)) << c.what;
        else
            EXPECT_EQ(MessageOf([&] { LoadProjectFromData(c.data, 50); }), QStringLiteral("that .klt file is damaged"))
                << c.what;
    }
}

// SaveProject appends .klt and replaces an existing file. After two saves the directory holds only
// walk.klt.
TEST(ProjectFile, SaveProjectWritesNameDotKltAndReplacesIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath("walk");
    TProject project;
    FillRichProject(project);
    SaveProject(project, name);
    project.FrameRate = 3;
    SaveProject(project, name);
    EXPECT_EQ(LoadProject(name + ".klt", 50)->FrameRate, 3);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"walk.klt"});

    // A save that cannot be written reports it and leaves the old file alone.
    EXPECT_THROW(SaveProject(project, dir.filePath("missing/walk")), KeltoError);
    EXPECT_EQ(LoadProject(name + ".klt", 50)->FrameRate, 3);
}

// The loader inflates at most ProjectDataLimit() bytes; a save of more would write a file that
// cannot be opened again, so it is refused before anything is written.
TEST(ProjectFile, ASaveTheLoaderWouldRefuseIsRefusedAndTheOldFileStays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath("walk");
    TProject project;
    FillRichProject(project);
    const qsizetype size = ProjectData(project).size();
    {
        // Within this block the data limit is the project's exact data size.
        TProjectDataLimit limit(size);
        SaveProject(project, name);  // exactly at the limit: saved, and opens again
        EXPECT_EQ(LoadProject(name + ".klt", 50)->FrameCount(), project.FrameCount());
    }
    const QByteArray saved = ReadWholeFile(name + ".klt");
    // One more frame makes the data larger than the limit. Saving and building file bytes are both
    // refused, and the file on disk is untouched.
    project.AppendFrame(project.Frames[0], 1);
    {
        TProjectDataLimit limit(size);
        EXPECT_EQ(MessageOf([&] { SaveProject(project, name); }), ProjectTooLargeMessage);
        EXPECT_EQ(MessageOf([&] { ProjectFileBytes(project); }), ProjectTooLargeMessage);
        EXPECT_EQ(ReadWholeFile(name + ".klt"), saved);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"walk.klt"});
    }
    // The same file written under a higher limit is one the loader refuses under this one.
    SaveProject(project, name);
    TProjectDataLimit limit(size);
    EXPECT_EQ(MessageOf([&] { LoadProject(name + ".klt", 50); }), DamagedProjectMessage);
}

// Only an extension of exactly three letters after the last dot is dropped. "walk.jpeg" keeps its
// four-letter one, and ".klt" alone becomes empty.
TEST(ProjectFile, RemoveExtentionDropsOnlyAThreeLetterExtension)
{
    EXPECT_EQ(RemoveExtention("walk.klt"), "walk");
    EXPECT_EQ(RemoveExtention("walk"), "walk");
    EXPECT_EQ(RemoveExtention("a.b.gif"), "a.b");
    EXPECT_EQ(RemoveExtention("walk.jpeg"), "walk.jpeg");
    EXPECT_EQ(RemoveExtention(".klt"), "");
    EXPECT_EQ(RemoveExtention("klt"), "klt");
}

// 300-character names come back as their first 255. The background's extra "x" lies in the part
// that is cut off.
TEST(ProjectFile, LongNamesAreCutTo255Characters)
{
    TProject project;
    const QString longName(300, QLatin1Char('n'));
    project.FigureTypes.Add(StickType(), longName);
    project.AddBackground(BitmapBackground(), longName + "x");
    const auto loaded = LoadProjectFromData(ProjectData(project), 50);
    EXPECT_EQ(loaded->FigureTypes.Name(2), longName.left(255));
    EXPECT_EQ(loaded->Backgrounds[1].Name, longName.left(255));
}

// With no frames stored, the end frame is empty and on background 0, the white one, even though a
// picture background exists.
TEST(ProjectFile, NoStoredFramesGivesAnEmptyEndFrameOnWhite)
{
    TProject project;
    project.AddBackground(BitmapBackground(), QStringLiteral("wall.bmp"));
    const auto loaded = LoadProjectFromData(ProjectData(project), 50);
    EXPECT_EQ(loaded->FrameCount(), 0);
    const TFigures end = loaded->EndFrameAfterLoad();
    EXPECT_EQ(end.Count(), 0);
    EXPECT_EQ(end.BackgroundIndex, 0);
}

// The version is the first data byte, and 0, 1, 5 and 255 give the compatibility message. Input
// that is not compressed data gives the plain "Error".
TEST(ProjectFile, WrongVersionIsRefusedWithItsMessage)
{
    TProject project;
    QByteArray data = ProjectData(project);
    for (uint8_t version : {0, 1, 5, 255}) {
        data[0] = static_cast<char>(version);
        EXPECT_EQ(MessageOf([&] { LoadProjectFromBytes(Compressed(data), 50); }),
                  QStringLiteral("that .klt file is not compatible with this version of Kelto"))
            << int(version);
    }
    EXPECT_EQ(MessageOf([] { LoadProjectFromBytes(QByteArray("plain text"), 50); }), QStringLiteral("Error"));
}

// Every prefix of the compressed file and of the raw data must fail. Because the load throws
// before Adopt runs, the current project still saves to the same bytes.
TEST(ProjectFile, EveryTruncationIsRefusedAndTheCurrentProjectStays)
{
    TProject source;
    source.AddBackground(BitmapBackground(), QStringLiteral("wall.bmp"));
    source.FigureTypes.Add(StickType(), QStringLiteral("pole"));
    TFigures frame;
    frame.Items.push_back(source.NewFigure(2));
    frame.Items.push_back(source.NewFigure(1));
    source.AppendFrame(frame, 2);
    const QByteArray data = ProjectData(source);
    const QByteArray file = Compressed(data);

    TProject current;
    FillRichProject(current);
    const QByteArray before = ProjectData(current);
    for (qsizetype cut = 0; cut < file.size(); ++cut)
        EXPECT_THROW(current.Adopt(std::move(*LoadProjectFromBytes(file.left(cut), 50))), KeltoError)
            << "file cut at " << cut;
    for (qsizetype cut = 0; cut < data.size(); ++cut)
        EXPECT_EQ(MessageOf([&] { LoadProjectFromData(data.left(cut), 50); }),
                  QStringLiteral("that .klt file is damaged"))
            << "data cut at " << cut;
    EXPECT_EQ(ProjectData(current), before);
}

TEST(ProjectFile, InconsistentDataIsRefusedAsDamaged)
{
    TProject source;
    source.FigureTypes.Add(StickType(), QStringLiteral("pole"));
    TFigures frame;
    frame.Items.push_back(source.NewFigure(2));
    source.AppendFrame(frame, 1);
    const QByteArray good = ProjectData(source);
    // Offsets in this layout: 9 background count, 10 type count, 11.. type record
    // (1 + 2 x 24), name (1 + 4), frame count, repeat, background index, figure count, figure.
    const qsizetype frameCount = 11 + 49 + 5;
    // The frame count takes 4 bytes and the repeat 2. That puts the background index at 71 and the
    // figure count at 72, so the figure's type byte is at 73 and its scale at 74.
    const qsizetype repeat = frameCount + 4;
    const qsizetype backgroundIndex = repeat + 2;
    const qsizetype figureType = backgroundIndex + 2;
    const qsizetype scale = figureType + 1;
    auto with = [&good](qsizetype at, QByteArray bytes) {
        QByteArray data = good;
        data.replace(at, bytes.size(), bytes);
        return data;
    };
    // Raw native-order bytes of a 32-bit integer.
    auto int32 = [](int32_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = 1e30f;
    struct Case {
        const char* what;
        QByteArray data;
    };
    // Each case breaks one field of otherwise good data: a background count without the white one,
    // too few or too many types, or a frame count past the data or negative. The others are a zero
    // repeat, an index to a missing background or type or to slot 0, a NaN or enormous scale, a
    // zero width or negative height, a rate of 0 or 101, or bytes after the rate.
    const Case cases[] = {
        {"zero backgrounds", with(9, QByteArray(1, '\0'))},
        {"type count 1", with(10, QByteArray(1, '\1'))},
        {"type count beyond the data", with(10, QByteArray(1, '\5'))},
        {"frame count overruns", with(frameCount, int32(1000))},
        {"negative frame count", with(frameCount, int32(-1))},
        {"repeat count 0", with(repeat, QByteArray(2, '\0'))},
        {"missing background", with(backgroundIndex, QByteArray(1, '\1'))},
        {"missing type", with(figureType, QByteArray(1, '\3'))},
        {"builder slot as type", with(figureType, QByteArray(1, '\0'))},
        {"scale not a number", with(scale, QByteArray(reinterpret_cast<const char*>(&nan), 4))},
        {"absurd scale", with(scale, QByteArray(reinterpret_cast<const char*>(&huge), 4))},
        {"width 0", with(1, int32(0))},
        {"negative height", with(5, int32(-5))},
        {"rate 0", with(good.size() - 4, int32(0))},
        {"rate 101", with(good.size() - 4, int32(101))},
        {"trailing garbage", good + QByteArray("xyz")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageOf([&] { LoadProjectFromData(c.data, 50); }), QStringLiteral("that .klt file is damaged"))
            << c.what;
}

TEST(ProjectFile, SpriteSegmentWithoutImagesIsRefused)
{
    // One sprite segment but an image count of 0.
    QByteArray data;
    ByteWriter out(data);
    // Version 3, 100 by 100, one background, three types (so one user type stored), then that
    // type's segment count of 1.
    out.U8(3);
    out.I32(100);
    out.I32(100);
    out.U8(1);
    out.U8(3);
    out.U8(1);
    TSegmentStruct seg;
    seg.EndHandle = 1;
    seg.Length = 10;
    seg.Thickness = 3;
    out.U8(seg.StartHandle);
    out.U8(seg.EndHandle);
    out.Zeros(2);
    out.F32(seg.Length);
    out.F64(seg.Angle);
    out.F32(seg.Thickness);
    out.U8(skSprite);
    out.U8(0);
    out.Zeros(2);
    out.U8(0);  // image index
    out.U8(0);  // no images
    // Name of length 1, then zero frames and rate 50.
    out.U8(1);
    out.U8('s');
    out.I32(0);
    out.I32(50);
    EXPECT_THROW(LoadProjectFromData(data, 50), KeltoError);
}

TEST(ProjectFile, OldFilesLoadAsTheOlderFormatSays)
{
    OldFile plain;
    // The rate passed to the loader, 33, is what the version-2 project ends up with; every repeat
    // count is 1.
    const auto project = LoadProjectFromBytes(Compressed(plain.Data()), 33);
    EXPECT_EQ(project->AnimationWidth, 200);
    EXPECT_EQ(project->AnimationHeight, 150);
    EXPECT_EQ(project->BackgroundCount(), 1);
    ASSERT_EQ(project->FigureTypeCount(), 3);
    EXPECT_EQ(project->FigureTypes.Name(2), QStringLiteral("pole"));
    ASSERT_EQ(project->FrameCount(), 2);
    EXPECT_EQ(project->FrameRepeats, (std::vector<uint16_t>{1, 1}));
    EXPECT_EQ(project->Frames[0].BackgroundIndex, 0);
    EXPECT_EQ(project->Frames[1].BackgroundIndex, 0);
    EXPECT_EQ(project->Frames[1][0].TypeIndex, 1);
    // Frame 1's Stickman was moved by (51, 60) from a root at the origin.
    EXPECT_EQ(project->Frames[1][0].Root(), (TFloatPoint{51, 60}));
    EXPECT_EQ(project->FrameRate, 33);  // not stored: the current rate stays

    struct Case {
        uint8_t kind;
        const char* name;
        bool jpeg;
    };
    const QByteArray jpeg = EncodeJpeg(Gradient(30, 20), 85);
    // The record starts with a kind byte: 1 is a JPEG, and 0 and 7 are read as BMPs. The loader
    // names the picture Background1 with the matching extension and puts every frame on it.
    for (const Case& c : {Case{1, "Background1.jpg", true}, Case{0, "Background1.bmp", false},
                          Case{7, "Background1.bmp", false}}) {
        OldFile withBackground;
        withBackground.backgroundFlag = 5;
        ByteWriter record(withBackground.backgroundRecord);
        record.U8(c.kind);
        if (c.jpeg) {
            // End offset of the JPEG counted from the start of the data: version, flag, width,
            // height, kind byte and this 8-byte field come before the JPEG bytes.
            const int64_t end = 1 + 1 + 4 + 4 + 1 + 8 + jpeg.size();
            record.Bytes(&end, 8);
            record.Bytes(jpeg);
        } else {
            record.Bytes(WriteBmp(Gradient(30, 20)));
        }
        const auto loaded = LoadProjectFromData(withBackground.Data(), 50);
        ASSERT_EQ(loaded->BackgroundCount(), 2) << c.name;
        EXPECT_EQ(loaded->Backgrounds[1].Name, QString::fromLatin1(c.name));
        EXPECT_EQ(loaded->Backgrounds[1].Image->IsJpeg(), c.jpeg);
        EXPECT_EQ(loaded->Backgrounds[1].Image->PictureWidth(), 30);
        EXPECT_EQ(loaded->Frames[0].BackgroundIndex, 1);
        EXPECT_EQ(loaded->Frames[1].BackgroundIndex, 1);
        if (c.jpeg) {
            EXPECT_EQ(loaded->Backgrounds[1].Image->JpegData(), jpeg);
        }

        // Saved again it is a version-3 project with the background's name.
        const auto again = LoadProjectFromData(ProjectData(*loaded), 50);
        EXPECT_EQ(again->Backgrounds[1].Name, QString::fromLatin1(c.name));
    }

    OldFile noFrames;
    noFrames.frames = 0;
    noFrames.withType = false;
    // With no frames and no user type, the end frame is empty.
    EXPECT_EQ(LoadProjectFromData(noFrames.Data(), 50)->EndFrameAfterLoad().Count(), 0);

    const QByteArray data = plain.Data();
    // Every cut of one byte or more, and one extra trailing byte, must throw.
    for (qsizetype cut = 1; cut < data.size(); ++cut)
        EXPECT_THROW(LoadProjectFromData(data.left(cut), 50), KeltoError) << cut;
    EXPECT_THROW(LoadProjectFromData(data + QByteArray(1, '\0'), 50), KeltoError);
}
