// Drives the real kelto-cli executable on small files made here through the model.

#include "cli/CliRun.h"
#include "cli/CommandLine.h"
#include "export/Export.h"
#include "core/ByteStream.h"
#include "core/Compression.h"
#include "figure/FigureType.h"
#include "core/FileIO.h"
#include "images/BmpCodec.h"
#include "images/JpegCodec.h"
#include "project/FrameDrawing.h"
#include "project/Project.h"
#include "project/ProjectFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <bit>

namespace {

// The colour follows x, y and seed, each channel wrapped to 0..255, e.g. x 3, y 2, seed 0 gives
// (27, 6, 100); another seed gives a different picture of the same size.
QImage Gradient(int width, int height, int seed = 0)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 9 + seed) & 255, (y * 3) & 255, (100 + seed) & 255));
    return image;
}

// An indexed picture large enough to be kept as palette indices.
QImage IndexedPicture()
{
    // Four palette entries in 8 x 6 blocks whose index cycles with (x / 8 + y / 6) % 4, e.g. pixel
    // (9, 7) takes colour 2; the JSON test expects this image stored at 8 bits.
    QImage image(32, 24, QImage::Format_Indexed8);
    image.setColorCount(4);
    image.setColor(0, qRgb(255, 0, 255));
    image.setColor(1, qRgb(10, 200, 30));
    image.setColor(2, qRgb(0, 0, 128));
    image.setColor(3, qRgb(250, 250, 0));
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x)
            image.setPixel(x, y, static_cast<uint>((x / 8 + y / 6) % 4));
    return image;
}

std::unique_ptr<TFigureType> StickType()
{
    auto type = std::make_unique<TFigureType>();
    // The arguments, as the info text reads them back: start handle, kind, length, thickness,
    // angle, static flag and image index; this line runs from handle 0 to 1.
    type->AddSegment(0, skLine, 30, 4, 4.0, false, 0);
    type->AddSegment(1, skCircle, 10.5f, 2, 1.1, true, 0);
    return type;
}

std::unique_ptr<TFigureType> SpriteType()
{
    auto type = std::make_unique<TFigureType>();
    // Two images: the indexed picture, kept at 8 bits, and a 6 x 4 gradient, which the JSON test
    // expects at 24 bits.
    type->SetImageCount(2);
    type->Images[0]->LoadFromBitmap(IndexedPicture());
    type->Images[1]->LoadFromBitmap(Gradient(6, 4));
    type->AddSegment(0, skSprite, 24, 12, 0.0, false, 0);
    // 0.1 + 0.2 is a double with no short decimal form (it differs from 0.3), so the JSON angle
    // check catches any rounding on the way out.
    type->AddSegment(1, skLine, 8, 1.5f, 0.1 + 0.2, false, 0);
    type->AddSegment(2, skSprite, 6, 4, 2.0, true, 1);
    return type;
}

// A small project with both kinds of background (the bitmap smaller than the canvas), a stick
// and a sprite type, and frames with repeats, awkward numbers and flipped sprites.
void FillProject(TProject& project)
{
    project.AnimationWidth = 120;
    project.AnimationHeight = 90;
    // 17 is the playback tick in milliseconds, which info shows as 58.8 fps and a default GIF
    // turns into a delay of 2 hundredths.
    project.FrameRate = 17;
    auto jpeg = std::make_unique<TImageGeneral>();
    jpeg->LoadJpeg(EncodeJpeg(Gradient(120, 90, 40), 85));
    // A name with quotes in it, to check quoting in both the JSON and the text output.
    project.AddBackground(std::move(jpeg), QStringLiteral("sky \"blue\".jpg"));
    auto bitmap = std::make_unique<TImageGeneral>();
    // 60 x 40 is smaller than the 120 x 90 canvas, which the render test relies on.
    bitmap->SetBitmap(Gradient(60, 40));
    project.AddBackground(std::move(bitmap), QStringLiteral("wall.bmp"));
    project.FigureTypes.Add(StickType(), QStringLiteral("pole"));
    project.FigureTypes.Add(SpriteType(), QStringLiteral("Sprite1"));

    // Index 0 is the built-in background, so the frames use the bitmap, the built-in one, the
    // bitmap again and the JPEG; the repeats add up to 7 shown frames.
    const uint8_t backgrounds[] = {2, 0, 2, 1};
    const uint16_t repeats[] = {1, 3, 1, 2};
    for (int i = 0; i < 4; ++i) {
        TFigures frame;
        frame.BackgroundIndex = backgrounds[i];
        // Slot 1 and the two added types at slots 2 and 3, giving 3 figures a frame and 12 in all.
        for (uint8_t type = 1; type <= 3; ++type) {
            TFigure figure = project.NewFigure(type);
            figure.RotateSegment(project.FigureTypes, 0, 0.1 + 0.2 * i);
            figure.MoveBy(TFloatPoint{7.25f * static_cast<float>(i) - 20.0f, 0.3f * static_cast<float>(i)});
            // The pole (slot 2) gets white; the others get 0x123456 times their slot, e.g.
            // 0x369D02 for slot 3.
            figure.Color = type == 2 ? 0x00FFFFFFu : 0x123456u * type;
            // Scales near 1.1, 0.95, 0.8 and 0.65, floats whose bits the JSON must keep.
            figure.SetScale(project.FigureTypes, 1.1f - 0.15f * static_cast<float>(i));
            // Frames 1 and 3, counted from 0, are flipped, so sprites appear both ways round.
            if (i % 2 == 1)
                figure.Flip(project.FigureTypes);
            frame.Items.push_back(figure);
        }
        project.AppendFrame(frame, repeats[i]);
    }
}

// Version-2 data laid out byte by byte: a bitmap background, one stored type, two frames.
QByteArray Version2Data()
{
    QByteArray data;
    ByteWriter out(data);
    // The leading byte is the version, 2.
    out.U8(2);
    out.U8(1);  // one background follows
    out.I32(100);
    out.I32(80);
    out.U8(0);  // kind byte: anything but 1 is a bitmap
    out.Bytes(WriteBmp(Gradient(50, 30, 7)));
    TFigureTypeList types;
    types.Add(StickType(), QStringLiteral("pole"));
    out.U8(3);
    // Only the added type is stored, saved from slot 2 where Add put it; the frames' pole figures
    // refer to that slot.
    types.Type(2).SaveToStream(out);
    out.U8(4);
    // The name as 4 raw bytes, after its length.
    out.Bytes("pole", 4);
    // Two frames follow; this layout has no rate, repeats or background per frame, and the test
    // expects the loaded project to have the default rate and each frame repeat 1 and background
    // 1.
    out.I32(2);
    for (int i = 0; i < 2; ++i) {
        out.U8(2);  // figures in the frame
        TFigure stickman;
        stickman.SetFigureType(types, 1);
        stickman.MoveBy(TFloatPoint{40.0f + 10.0f * i, 45});
        stickman.SaveToStream(out, types);
        TFigure pole;
        pole.SetFigureType(types, 2);
        pole.MoveBy(TFloatPoint{70, 20.5f});
        // The pole's angle is 0 in the first frame and 0.5 in the second.
        pole.RotateSegment(types, 0, 0.5 * i);
        pole.SaveToStream(out, types);
    }
    return data;
}

QByteArray Compressed(const QByteArray& data)
{
    QByteArray file;
    CompressStream(data, file, 3);
    return file;
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

QJsonObject ParseJson(const QByteArray& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // On a parse failure the first 200 bytes of the text are shown.
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text.left(200).constData();
    return document.object();
}

// The same float back from a JSON number read as a double.
void ExpectSameFloat(const QJsonValue& value, float expected)
{
    // The JSON double is narrowed to float and compared by bit pattern, so the text must hold
    // enough digits to come back as the very same single; 0 and -0 count as different.
    EXPECT_EQ(std::bit_cast<uint32_t>(static_cast<float>(value.toDouble())), std::bit_cast<uint32_t>(expected))
        << value.toDouble();
}

void ExpectSameDouble(const QJsonValue& value, double expected)
{
    // Bit for bit, like the float check, so the double must round-trip exactly.
    EXPECT_EQ(std::bit_cast<uint64_t>(value.toDouble()), std::bit_cast<uint64_t>(expected)) << value.toDouble();
}

void ExpectSegmentsMatch(const QJsonArray& segments, const TFigureType& type)
{
    ASSERT_EQ(segments.size(), type.SegmentCount);
    // Indexed by the segment kind, in the order line, circle, sprite.
    const char* kinds[] = {"line", "circle", "sprite"};
    for (int i = 0; i < type.SegmentCount; ++i) {
        const TSegmentStruct& seg = type.Segments[static_cast<size_t>(i)];
        const QJsonObject s = segments[i].toObject();
        EXPECT_EQ(s["start"].toInt(), seg.StartHandle);
        EXPECT_EQ(s["end"].toInt(), seg.EndHandle);
        EXPECT_EQ(s["kind"].toString(), QString::fromLatin1(kinds[seg.Kind]));
        ExpectSameFloat(s["length"], seg.Length);
        ExpectSameDouble(s["angle"], seg.Angle);
        ExpectSameFloat(s["thickness"], seg.Thickness);
        EXPECT_EQ(s["static"].toBool(), seg.Static != 0);
        EXPECT_EQ(s["image"].toInt(), type.SegmentImages[static_cast<size_t>(i)]);
    }
}

void ExpectImagesMatch(const QJsonArray& images, const TFigureType& type)
{
    ASSERT_EQ(images.size(), type.ImageCount());
    for (int i = 0; i < type.ImageCount(); ++i) {
        const TImageArray& image = *type.Images[static_cast<size_t>(i)];
        const QJsonObject object = images[i].toObject();
        EXPECT_EQ(object["width"].toInt(), image.ImageWidth);
        EXPECT_EQ(object["height"].toInt(), image.ImageHeight);
        // The JSON gives the store format as a bit depth: 8 for Format8, 24 otherwise.
        EXPECT_EQ(object["format"].toInt(), image.StoreFormat == TImageArray::Format8 ? 8 : 24);
        EXPECT_EQ(object["transparentColor"].toInteger(), image.TransparentColor);
    }
}

// Every field of the project JSON against the project as the editor loads it.
void ExpectProjectMatches(const QJsonObject& json, const TProject& project, int version)
{
    // The version is passed in because the JSON reports the file's own version, 2 or 3 in these
    // tests, not the one the model would write.
    EXPECT_EQ(json["format"].toString(), "klt");
    EXPECT_EQ(json["version"].toInt(), version);
    EXPECT_EQ(json["width"].toInt(), project.AnimationWidth);
    EXPECT_EQ(json["height"].toInt(), project.AnimationHeight);
    EXPECT_EQ(json["rate"].toInt(), project.FrameRate);

    const QJsonArray backgrounds = json["backgrounds"].toArray();
    // The list leaves out background 0, so JSON element i - 1 describes background i.
    ASSERT_EQ(backgrounds.size(), project.BackgroundCount() - 1);
    for (int i = 1; i < project.BackgroundCount(); ++i) {
        const TBackground& background = project.Backgrounds[static_cast<size_t>(i)];
        const QJsonObject b = backgrounds[i - 1].toObject();
        EXPECT_EQ(b["index"].toInt(), i);
        EXPECT_EQ(b["name"].toString(), background.Name);
        EXPECT_EQ(b["kind"].toString(), background.Image->IsJpeg() ? "jpeg" : "bitmap");
        EXPECT_EQ(b["width"].toInt(), background.Image->PictureWidth());
        EXPECT_EQ(b["height"].toInt(), background.Image->PictureHeight());
    }

    const QJsonArray types = json["figureTypes"].toArray();
    // Slots 0 and 1 are left out of the list, so element slot - 2 describes that slot.
    ASSERT_EQ(types.size(), project.FigureTypeCount() - 2);
    for (int slot = 2; slot < project.FigureTypeCount(); ++slot) {
        const QJsonObject t = types[slot - 2].toObject();
        EXPECT_EQ(t["slot"].toInt(), slot);
        EXPECT_EQ(t["name"].toString(), project.FigureTypes.Name(slot));
        ExpectSegmentsMatch(t["segments"].toArray(), project.FigureTypes.Type(slot));
        ExpectImagesMatch(t["images"].toArray(), project.FigureTypes.Type(slot));
    }

    const QJsonArray frames = json["frames"].toArray();
    ASSERT_EQ(frames.size(), project.FrameCount());
    for (int i = 0; i < project.FrameCount(); ++i) {
        const TFigures& frame = project.Frames[static_cast<size_t>(i)];
        const QJsonObject f = frames[i].toObject();
        EXPECT_EQ(f["repeat"].toInt(), project.FrameRepeats[static_cast<size_t>(i)]);
        EXPECT_EQ(f["background"].toInt(), frame.BackgroundIndex);
        const QJsonArray figures = f["figures"].toArray();
        ASSERT_EQ(figures.size(), frame.Count());
        for (int k = 0; k < frame.Count(); ++k) {
            const TFigure& figure = frame[k];
            const QJsonObject g = figures[k].toObject();
            EXPECT_EQ(g["type"].toInt(), figure.TypeIndex);
            ExpectSameFloat(g["scale"], figure.Scale);
            EXPECT_EQ(g["color"].toInteger(), figure.Color);
            EXPECT_EQ(g["flipped"].toBool(), figure.Flipped);
            ExpectSameFloat(g["root"][0], figure.Root().X);
            ExpectSameFloat(g["root"][1], figure.Root().Y);
            const QJsonArray angles = g["angles"].toArray();
            ASSERT_EQ(angles.size(), static_cast<qsizetype>(figure.Angles.size()));
            for (qsizetype a = 0; a < angles.size(); ++a)
                ExpectSameDouble(angles[a], figure.Angles[static_cast<size_t>(a)]);
            const QJsonArray points = g["points"].toArray();
            // Handle positions are not stored in the figure but computed by PoseOf from its type,
            // so the JSON points are checked against that pose.
            const TFigure::TPoints handles = figure.PoseOf(project.FigureTypes).Points;
            ASSERT_EQ(points.size(), static_cast<qsizetype>(handles.size()));
            for (qsizetype p = 0; p < points.size(); ++p) {
                ExpectSameFloat(points[p][0], handles[static_cast<size_t>(p)].X);
                ExpectSameFloat(points[p][1], handles[static_cast<size_t>(p)].Y);
            }
        }
    }
}

// The one line of an error: "kelto-cli: ..." and nothing else on standard error.
void ExpectOneErrorLine(const CliResult& result, const QString& fragment)
{
    EXPECT_TRUE(result.Err.startsWith("kelto-cli: ")) << result.Err.constData();
    // Exactly one newline, and it ends the text, so the error is a single line.
    EXPECT_EQ(result.Err.count('\n'), 1) << result.Err.constData();
    EXPECT_TRUE(result.Err.endsWith('\n'));
    EXPECT_TRUE(QString::fromUtf8(result.Err).contains(fragment))
        << result.Err.constData() << " lacks " << fragment.toStdString();
}

// Every test starts from FillProject saved as walk.klt in a fresh directory, plus that file loaded
// back; JSON is compared with loaded rather than project, since that is what a reader of the file
// gets.
class Cli : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        FillProject(project);
        SaveProject(project, Path("walk"));
        // The second argument supplies the frame rate for files that carry none, as the version-2
        // test shows.
        loaded = LoadProject(Path("walk.klt"), TProject::DefaultFrameRate);
    }

    QString Path(const QString& name) const { return dir.filePath(name); }

    void Write(const QString& name, const QByteArray& bytes) { WriteFileAtomically(Path(name), bytes); }

    QTemporaryDir dir;
    TProject project;
    std::unique_ptr<TProject> loaded;  // walk.klt as the editor opens it
};

}  // namespace

TEST_F(Cli, UsageErrorsExitWithStatus2AndTheUsage)
{
    const QString walk = Path("walk.klt");
    // Each case misuses the command line: no command, an unknown one, a missing or extra file, an
    // option another command owns, a value on a flag, an unknown export format, --delay outside
    // 1..1000000, --shrink outside 1..9 or without its value, --no-repeats on a GIF and GIF
    // options on a bitmap export, a frame outside 1..4, a .jpg render, a zoom that is negative,
    // not a number, too large or too small, and an upgrade to .txt.
    const QList<QStringList> cases = {
        {},
        {"frobnicate", walk},
        {"info"},
        {"info", walk, walk},
        {"info", "--zoom", "2", walk},
        {"info", "--json=yes", walk},
        {"export", walk},
        {"export", walk, Path("out.avi")},
        {"export", walk, Path("out.gif"), "--delay", "0"},
        {"export", walk, Path("out.gif"), "--delay", "1000001"},
        {"export", walk, Path("out.gif"), "--delay", "soon"},
        {"export", walk, Path("out.gif"), "--shrink", "10"},
        {"export", walk, Path("out.gif"), "--shrink"},
        {"export", walk, Path("out.gif"), "--no-repeats"},
        {"export", walk, Path("out.bmp"), "--delay", "5"},
        {"export", walk, Path("out.bmp"), "--no-palette"},
        {"render", walk, "0", Path("out.png")},
        {"render", walk, "one", Path("out.png")},
        {"render", walk, "5", Path("out.png")},
        {"render", walk, "1", Path("out.jpg")},
        {"render", walk, "1", Path("out.png"), "--zoom", "-1"},
        {"render", walk, "1", Path("out.png"), "--zoom", "nan"},
        {"render", walk, "1", Path("out.png"), "--zoom", "1e300"},
        {"render", walk, "1", Path("out.png"), "--zoom", "0.001"},
        {"upgrade", walk, Path("out.txt")},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const CliResult result = RunCli(arguments);
        ExpectUsageError(result);
        EXPECT_TRUE(result.Out.isEmpty());
    }
    // Nothing was written by any of them.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"walk.klt"});
}

TEST_F(Cli, VersionIsPrinted)
{
    const CliResult result = RunCli({"--version"});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(QString::fromUtf8(result.Out), "kelto-cli 3.1 Beta\n");
}

// The project's rate is the playback tick in milliseconds; info says so in both forms.
TEST_F(Cli, InfoTellsThePlaybackTickAndFramesPerSecond)
{
    const QJsonObject json = ParseJson(RunCli({"info", "--json", Path("walk.klt")}).Out);
    EXPECT_EQ(json["rate"].toInt(), 17);
    EXPECT_EQ(json["intervalMs"].toInt(), 17);
    // A 17 ms tick is 1000 / 17, about 58.82 frames a second.
    EXPECT_DOUBLE_EQ(json["fps"].toDouble(), 1000.0 / 17);
    // Whole rates print without decimals and others with one: 50 ms is 20, 30 ms is 33.3, 1 ms is
    // 1000.
    for (const auto& [ms, text] : {std::pair{50, "20"}, std::pair{30, "33.3"}, std::pair{1, "1000"}})
        EXPECT_EQ(FramesPerSecondText(ms), text);
}

TEST_F(Cli, HelpPrintsTheUsageAndSucceeds)
{
    const CliResult result = RunCli({"help"});
    EXPECT_EQ(result.ExitCode, 0);
    // help, unlike a usage error, prints the usage on standard output and exits 0.
    EXPECT_EQ(QString::fromUtf8(result.Out), UsageText());
    EXPECT_TRUE(result.Err.isEmpty());
}

TEST_F(Cli, UnreadableFilesExitWithStatus1AndOneLineNamingTheFile)
{
    const QByteArray data = ProjectData(project);
    // The content is cut by 30 bytes and then compressed, so the stream itself is whole and only
    // the project inside is short.
    Write("cut.klt", Compressed(data.left(data.size() - 30)));
    const QByteArray file = ReadFile(Path("walk.klt"));
    // Here the compressed file itself loses its last 5 bytes.
    Write("short.klt", file.left(file.size() - 5));
    Write("garbage.klt", QByteArray("this is not a project"));
    // Content that starts like another kind of file, under a name that is neither .klt nor .stk;
    // the expected message calls it not a project.
    Write("photo.jpg", QByteArray("\xFF\xD8\xFF\xE0 a JPEG start", 16));
    // A foreign start under a .stk name, for which the message speaks of a figure type instead.
    Write("renamed.stk", QByteArray("\x89PNG\r\n\x1A\n", 8));
    // The project content with its version byte raised to 5, which the expected message calls
    // incompatible.
    QByteArray version5 = data;
    version5[0] = 5;
    Write("future.klt", Compressed(version5));
    // An empty .stk, reported as damaged rather than as not compressed.
    Write("empty.stk", QByteArray());
    Write("future.stk", Compressed(QByteArray("\x03\x01", 2)));
    // A project with no frames, which both export formats refuse.
    TProject frameless;
    SaveProject(frameless, Path("frameless"));

    struct Case {
        QStringList arguments;
        QString file;
        QString problem;
    };
    // The file named in each message is the one at fault: the output path for a write failure, the
    // input otherwise.
    const QList<Case> cases = {
        {{"info", Path("missing.klt")}, Path("missing.klt"), "cannot open"},
        {{"info", "--json", Path("cut.klt")}, Path("cut.klt"), DamagedProjectMessage},
        {{"info", Path("short.klt")}, Path("short.klt"), DamagedProjectMessage},
        {{"info", Path("garbage.klt")}, Path("garbage.klt"), "not a Kelto project (it is not compressed data)"},
        {{"info", Path("photo.jpg")}, Path("photo.jpg"), "not a Kelto project (it is not compressed data)"},
        {{"info", Path("renamed.stk")}, Path("renamed.stk"), "not a Kelto figure type (it is not compressed data)"},
        {{"info", Path("future.klt")}, Path("future.klt"), IncompatibleProjectMessage},
        {{"info", Path("empty.stk")}, Path("empty.stk"), "that .stk file is damaged"},
        {{"info", Path("future.stk")}, Path("future.stk"), "that .stk file is not compatible with this version of Kelto"},
        {{"render", Path("cut.klt"), "1", Path("out.png")}, Path("cut.klt"), DamagedProjectMessage},
        {{"upgrade", Path("short.klt"), Path("out.klt")}, Path("short.klt"), DamagedProjectMessage},
        {{"export", Path("frameless.klt"), Path("out.gif")}, Path("frameless.klt"), NoFramesMessage},
        {{"export", Path("frameless.klt"), Path("out.bmp")}, Path("frameless.klt"), NoFramesMessage},
        {{"upgrade", Path("walk.klt"), Path("no/such/folder/out.klt")}, Path("no/such/folder/out.klt"), "cannot write"},
        {{"export", Path("walk.klt"), Path("no/such/folder/out.gif")}, Path("no/such/folder/out.gif"), "cannot write"},
        {{"render", Path("walk.klt"), "1", Path("no/such/folder/out.png")}, Path("no/such/folder/out.png"),
         "cannot write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CliResult result = RunCli(c.arguments);
        EXPECT_EQ(result.ExitCode, 1);
        // The same single line must both name the file and state the problem.
        ExpectOneErrorLine(result, c.file + ": ");
        ExpectOneErrorLine(result, c.problem);
        EXPECT_TRUE(result.Out.isEmpty());
    }
    // No failing case leaves an output file behind.
    EXPECT_FALSE(QFile::exists(Path("out.png")));
    EXPECT_FALSE(QFile::exists(Path("out.klt")));
    EXPECT_FALSE(QFile::exists(Path("out.gif")));
}

TEST_F(Cli, OutputThatCannotBeWrittenIsAFileError)
{
    QProcess process;
    // Every write to /dev/full fails, so printing the JSON fails and the run must report standard
    // output as what could not be written.
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    process.start(QStringLiteral(KELTO_CLI_PATH), {"info", "--json", Path("walk.klt")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_EQ(process.readAllStandardError(), "kelto-cli: standard output: cannot write\n");
}

TEST_F(Cli, AFailedRunLeavesAnExistingTargetAlone)
{
    const QByteArray data = ProjectData(project);
    Write("cut.klt", Compressed(data.left(data.size() - 30)));
    // Targets with content already in place; a failed export or upgrade must leave them as they
    // were.
    Write("out.gif", QByteArray("previous"));
    Write("out.klt", QByteArray("previous"));
    EXPECT_EQ(RunCli({"export", Path("cut.klt"), Path("out.gif")}).ExitCode, 1);
    EXPECT_EQ(RunCli({"upgrade", Path("cut.klt"), Path("out.klt")}).ExitCode, 1);
    EXPECT_EQ(ReadFile(Path("out.gif")), "previous");
    EXPECT_EQ(ReadFile(Path("out.klt")), "previous");
}

TEST_F(Cli, InfoJsonDescribesTheProjectAsLoaded)
{
    const CliResult result = RunCli({"info", "--json", Path("walk.klt")});
    ASSERT_EQ(result.ExitCode, 0) << result.Err.constData();
    EXPECT_TRUE(result.Err.isEmpty());
    // The JSON states version 3, the version walk.klt was saved in.
    ExpectProjectMatches(ParseJson(result.Out), *loaded, 3);
    // The names went through quoting; the sprite figures carry their flip.
    EXPECT_EQ(ParseJson(result.Out)["backgrounds"][0]["name"].toString(), "sky \"blue\".jpg");
    // Frame 1, an odd one, holds the sprite at position 2 flipped.
    EXPECT_TRUE(loaded->Frames[1][2].Flipped);
}

TEST_F(Cli, InfoJsonFloatsReadBackAsTheSameSingles)
{
    // A root whose shortest float text, read as a double, would narrow to the next single.
    const float awkward = std::bit_cast<float>(0x15AE43FDu);
    TProject tiny;
    TFigures frame;
    frame.Items.push_back(tiny.NewFigure(TFigureTypeList::StickmanSlot));
    // The first move puts the root, Points()[0], at the origin, so the second lands it exactly on
    // the awkward value; the assert confirms the bits.
    frame[0].MoveBy({-frame[0].Points()[0].X, -frame[0].Points()[0].Y});
    frame[0].MoveBy({awkward, 0.1f});
    ASSERT_EQ(std::bit_cast<uint32_t>(frame[0].Points()[0].X), 0x15AE43FDu);
    tiny.AppendFrame(frame, 1);
    SaveProject(tiny, Path("tiny"));

    const CliResult result = RunCli({"info", "--json", Path("tiny.klt")});
    ASSERT_EQ(result.ExitCode, 0) << result.Err.constData();
    const QJsonObject json = ParseJson(result.Out);
    ExpectSameFloat(json["frames"][0]["figures"][0]["root"][0], awkward);
    ExpectSameFloat(json["frames"][0]["figures"][0]["root"][1], 0.1f);
    // The rest of this one-figure project's JSON is checked as well.
    ExpectProjectMatches(json, *LoadProject(Path("tiny.klt"), TProject::DefaultFrameRate), 3);
}

TEST_F(Cli, InfoJsonDescribesAFigureTypeFile)
{
    const auto type = SpriteType();
    type->SaveToFile(Path("sprite.stk"));
    const CliResult result = RunCli({"info", "--json", Path("sprite.stk")});
    ASSERT_EQ(result.ExitCode, 0) << result.Err.constData();
    const QJsonObject json = ParseJson(result.Out);
    EXPECT_EQ(json["format"].toString(), "stk");
    // The figure type file saved here is version 1.
    EXPECT_EQ(json["version"].toInt(), 1);
    ExpectSegmentsMatch(json["segments"].toArray(), *type);
    ExpectImagesMatch(json["images"].toArray(), *type);
    EXPECT_EQ(json["images"][0]["format"].toInt(), 8);
    EXPECT_EQ(json["images"][1]["format"].toInt(), 24);
}

TEST_F(Cli, FilesNamedOtherwiseAreToldByTheirContent)
{
    // A figure type file stored uncompressed, and a project, both without their extensions.
    Write("pole.data", QByteArray(1, '\x01') + [] {
        QByteArray record;
        ByteWriter out(record);
        StickType()->SaveToStream(out);
        return record;
    }());
    // The same project file under a .data name.
    QFile::copy(Path("walk.klt"), Path("walk.data"));
    EXPECT_EQ(ParseJson(RunCli({"info", "--json", Path("pole.data")}).Out)["format"].toString(), "stk");
    EXPECT_EQ(ParseJson(RunCli({"info", "--json", Path("walk.data")}).Out)["format"].toString(), "klt");
}

TEST_F(Cli, InfoSummarisesForPeople)
{
    const CliResult project = RunCli({"info", Path("walk.klt")});
    ASSERT_EQ(project.ExitCode, 0) << project.Err.constData();
    const QString text = QString::fromUtf8(project.Out);
    EXPECT_TRUE(text.startsWith(Path("walk.klt") + ": Kelto project, version 3\n")) << text.toStdString();
    // 1000 / 17 is 58.82, shown as 58.8; the counts leave out background 0 and the Stickman; 4
    // frames with repeats 1, 3, 1 and 2 show 7 times; 4 frames of 3 figures make 12; names are
    // printed in quotes with their own quotes left as they are.
    for (const char* line : {"canvas: 120 x 90\n", "playback: 17 ms a frame (58.8 fps)\n", "backgrounds: 2 besides White Back\n",
                             "  1: \"sky \"blue\".jpg\", JPEG, 120 x 90\n", "  2: \"wall.bmp\", bitmap, 60 x 40\n",
                             "figure types: 2 besides Stickman\n", "  2: \"pole\", 2 segments, 0 images\n",
                             "  3: \"Sprite1\", 3 segments, 2 images\n",
                             "frames: 4 stored, 7 shown with repeats, 12 figures in all\n"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line;

    SpriteType()->SaveToFile(Path("sprite.stk"));
    const QString type = QString::fromUtf8(RunCli({"info", Path("sprite.stk")}).Out);
    EXPECT_TRUE(type.startsWith(Path("sprite.stk") + ": Kelto figure type, version 1\n")) << type.toStdString();
    EXPECT_TRUE(type.contains("segments: 3\n"));
    EXPECT_TRUE(type.contains("  0: handle 0 -> 1, sprite, length 24, angle 0, thickness 12, image 0\n"))
        << type.toStdString();
    EXPECT_TRUE(type.contains("  2: handle 2 -> 3, sprite, length 6, angle 2, thickness 4, image 1, static\n"));
    // Only the text up to the $ is checked, not the colour value after it.
    EXPECT_TRUE(type.contains("images: 2\n  0: 32 x 24, 8-bit, transparent colour $"));
}

TEST_F(Cli, Version2FilesAreReadAndUpgraded)
{
    Write("old.klt", Compressed(Version2Data()));
    // The version-2 file as the editor loads it, the reference for every check below.
    const auto old = LoadProject(Path("old.klt"), TProject::DefaultFrameRate);

    const CliResult info = RunCli({"info", "--json", Path("old.klt")});
    ASSERT_EQ(info.ExitCode, 0) << info.Err.constData();
    const QJsonObject json = ParseJson(info.Out);
    ExpectProjectMatches(json, *old, 2);
    // The file stores no rate, so the default one is filled in.
    EXPECT_EQ(json["rate"].toInt(), TProject::DefaultFrameRate);
    // The bitmap background has no stored name; the loaded project gives it Background1.bmp.
    EXPECT_EQ(json["backgrounds"][0]["name"].toString(), "Background1.bmp");
    EXPECT_EQ(json["backgrounds"][0]["kind"].toString(), "bitmap");
    EXPECT_EQ(json["frames"][1]["repeat"].toInt(), 1);
    // Each frame of a version-2 file is expected with repeat 1 and background 1.
    EXPECT_EQ(json["frames"][1]["background"].toInt(), 1);
    EXPECT_EQ(json["figureTypes"][0]["name"].toString(), "pole");

    // The upgrade writes what the editor's save of the opened file writes.
    const CliResult upgrade = RunCli({"upgrade", Path("old.klt"), Path("new.klt")});
    ASSERT_EQ(upgrade.ExitCode, 0) << upgrade.Err.constData();
    EXPECT_TRUE(upgrade.Out.isEmpty() && upgrade.Err.isEmpty());
    SaveProject(*old, Path("saved"));
    // Saving the loaded project through the model must give the same bytes as the CLI's upgrade.
    EXPECT_EQ(ReadFile(Path("new.klt")), ReadFile(Path("saved.klt")));
    ExpectProjectMatches(ParseJson(RunCli({"info", "--json", Path("new.klt")}).Out), *old, 3);

    // In place: the file is read whole before it is replaced.
    ASSERT_EQ(RunCli({"upgrade", Path("old.klt"), Path("old.klt")}).ExitCode, 0);
    // IN and OUT are the same path, and the result still matches the upgrade into a new file.
    EXPECT_EQ(ReadFile(Path("old.klt")), ReadFile(Path("saved.klt")));
}

TEST_F(Cli, RenderDrawsAFrameAsTheExportDoes)
{
    // Frame 1 at zoom 1, as PNG.
    ASSERT_EQ(RunCli({"render", Path("walk.klt"), "1", Path("one.png")}).ExitCode, 0);
    const QImage one(Path("one.png"));
    // Frame numbers count from 1, so "1" is Frames[0]; the PNG is converted to RGB32 to compare
    // with RenderFrame's image.
    EXPECT_EQ(one.convertToFormat(QImage::Format_RGB32), RenderFrame(*loaded, loaded->Frames[0], 1.0f));

    // Frame 4 at zoom 2.5, as BMP: the stretched frame in the export's 24-bit file.
    ASSERT_EQ(RunCli({"render", Path("walk.klt"), "4", Path("four.bmp"), "--zoom", "2.5"}).ExitCode, 0);
    const QImage four = RenderFrame(*loaded, loaded->Frames[3], 2.5f);
    // Zoom 2.5 scales the 120 x 90 canvas to 300 x 225.
    EXPECT_EQ(four.size(), QSize(300, 225));
    EXPECT_EQ(ReadFile(Path("four.bmp")), WriteBmp(four));

    // Frame 3 has a background smaller than the canvas; around it the export's canvas still
    // shows frame 2, and so does the rendered frame.
    ASSERT_EQ(ExportBitmaps(*loaded, Path("series"), TBitmapOptions{}), TExportResult::Written);
    ASSERT_EQ(RunCli({"render", Path("walk.klt"), "3", Path("three.bmp")}).ExitCode, 0);
    EXPECT_EQ(ReadFile(Path("three.bmp")), ReadFile(Path("series2.bmp")));
    // A lone RenderFrame of frame 3 lacks the pixels of frame 2 around the smaller background, so
    // the CLI's render differs from it and matches the export's series instead.
    EXPECT_NE(ReadFile(Path("three.bmp")), WriteBmp(RenderFrame(*loaded, loaded->Frames[2], 1.0f)));
}

TEST_F(Cli, ExportWritesTheBytesOfTheExportFunctions)
{
    struct Case {
        QStringList options;
        TGifOptions gif;
    };
    // Options given in full write the bytes they always did; without options the GIF plays at
    // the preview's speed (the 17 ms tick is 2 hundredths) in exact colours.
    TGifOptions tuned;
    // Non-default delay, shrink and merge, so each option is seen to reach the export.
    tuned.Delay = 7;
    tuned.Shrink = 2;
    tuned.Merge = false;
    TGifOptions plain;
    plain.Crop = false;
    plain.Palette = false;
    TGifOptions exact;
    // 17 ms is 1.7 hundredths of a second, which comes out as 2, the delay a GIF gets when no
    // option is given.
    exact.Delay = 2;
    exact.Colors = TGifColors::Exact;
    // Each case pairs CLI options with the options the export function needs for the same bytes;
    // --delay 1 with --colors web gives TGifOptions' defaults, and both the "--opt value" and
    // "--opt=value" forms are used.
    const QList<Case> cases = {
        {{}, exact},
        {{"--delay", "1", "--colors", "web"}, TGifOptions{}},
        {{"--delay", "7", "--shrink=2", "--no-merge", "--colors=web"}, tuned},
        {{"--delay", "1", "--no-crop", "--no-palette", "--colors", "web"}, plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        const CliResult result = RunCli(QStringList{"export", Path("walk.klt"), Path("cli.gif")} + c.options);
        ASSERT_EQ(result.ExitCode, 0) << result.Err.constData();
        EXPECT_TRUE(result.Out.isEmpty() && result.Err.isEmpty());  // no progress: standard error is no terminal
        // The export function writes the reference file directly, without the CLI.
        ASSERT_EQ(ExportGif(*loaded, Path("direct.gif"), c.gif), TExportResult::Written);
        EXPECT_EQ(ReadFile(Path("cli.gif")), ReadFile(Path("direct.gif")));
    }
}

TEST_F(Cli, DelayAndShrinkAcceptTheirLargestValuesAndNothingBeyond)
{
    struct Case {
        const char* option;
        const char* value;
        bool accepted;
    };
    const Case cases[] = {
        {"--delay", "1", true},   {"--delay", "1000000", true}, {"--delay", "0", false}, {"--delay", "1000001", false},
        {"--shrink", "1", true},  {"--shrink", "9", true},      {"--shrink", "0", false}, {"--shrink", "10", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.option << " " << c.value);
        // The previous case's file is removed, so its existence afterwards shows what this run
        // did.
        QFile::remove(Path("cli.gif"));
        const CliResult result = RunCli({"export", Path("walk.klt"), Path("cli.gif"), c.option, c.value});
        EXPECT_EQ(result.ExitCode, c.accepted ? 0 : 2) << result.Err.constData();
        EXPECT_EQ(QFile::exists(Path("cli.gif")), c.accepted);
        if (!c.accepted)
            continue;
        // The ternary picks which member to set, so only the option under test differs from the
        // defaults the CLI starts from.
        TGifOptions options = DefaultGifOptions(loaded->FrameRate);  // what the other options start from
        (std::string(c.option) == "--delay" ? options.Delay : options.Shrink) = QByteArray(c.value).toInt();
        ASSERT_EQ(ExportGif(*loaded, Path("direct.gif"), options), TExportResult::Written);
        EXPECT_EQ(ReadFile(Path("cli.gif")), ReadFile(Path("direct.gif")));
    }
    // The largest values as they show in the file: 120 x 90 shrunk by 9, and frame 0 (repeat 1)
    // shown for the longest time a GIF frame can hold.
    ASSERT_EQ(RunCli({"export", Path("walk.klt"), Path("cli.gif"), "--delay", "1000000", "--shrink", "9"}).ExitCode, 0);
    const QByteArray gif = ReadFile(Path("cli.gif"));
    ASSERT_GT(gif.size(), 10);
    // A GIF stores its logical screen width and height as little-endian 16-bit values at bytes 6-7
    // and 8-9; 120 shrunk by 9 comes out as 13 and 90 by 9 as 10.
    EXPECT_EQ(static_cast<uint8_t>(gif[6]) | static_cast<uint8_t>(gif[7]) << 8, 13);
    EXPECT_EQ(static_cast<uint8_t>(gif[8]) | static_cast<uint8_t>(gif[9]) << 8, 10);
    EXPECT_TRUE(gif.contains(QByteArray("\x21\xF9\x04\x00\xFF\xFF", 6)));
}

TEST_F(Cli, ExportWritesTheBitmapSeries)
{
    // Runs once with repeated frames saved and once with --no-repeats.
    for (const bool repeats : {true, false}) {
        SCOPED_TRACE(repeats);
        QTemporaryDir cliDir;
        QTemporaryDir directDir;
        // Separate directories keep the CLI's files and the export function's files apart, so
        // names and bytes can be compared one to one.
        QStringList arguments{"export", Path("walk.klt"), cliDir.filePath("walk.bmp")};
        if (!repeats)
            arguments.append("--no-repeats");
        const CliResult result = RunCli(arguments);
        ASSERT_EQ(result.ExitCode, 0) << result.Err.constData();

        TBitmapOptions options;
        options.SaveRepeatedFrames = repeats;
        ASSERT_EQ(ExportBitmaps(*loaded, directDir.filePath("walk"), options), TExportResult::Written);
        const QStringList names = QDir(directDir.path()).entryList(QDir::Files);
        EXPECT_EQ(QDir(cliDir.path()).entryList(QDir::Files), names);
        // With repeats 1, 3, 1 and 2 the series has 7 files; without them it has one per stored
        // frame, 4.
        EXPECT_EQ(names.size(), repeats ? 7 : 4);
        for (const QString& name : names)
            EXPECT_EQ(ReadFile(cliDir.filePath(name)), ReadFile(directDir.filePath(name))) << name.toStdString();
    }
}
