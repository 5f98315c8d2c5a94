/*
 * Tests the editor's loaders for backgrounds, figure type files and sprites by driving TLoaders
 * over the fixture's editor, with the scripted ui answering file dialogs, yes/no questions and
 * choices queued before each call. Pictures are written to a temporary folder as BMP or JPEG,
 * loaded, and checked by size and by sampling pixels on each side of a two-colour border, which
 * shows how each was scaled, cut, padded or fitted. Other tests check name matching that skips
 * reading the file, the messages for unreadable or incompatible files, and the limits on
 * background and figure type counts, which refuse before any dialog opens.
 */
#include "support/EditorFixture.h"

#include "editor/Loaders.h"
#include "core/Compression.h"
#include "core/FileIO.h"
#include "core/KeltoError.h"
#include "gif/GIFImage.h"
#include "images/BmpCodec.h"
#include "images/JpegCodec.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

// A picture whose rows above `split` are `top` and the others `bottom`, or whose columns left
// of `split` are `top` when `vertical` is false.
QImage TwoColours(int width, int height, int split, QRgb first, QRgb second, bool rows = true)
{
    // RGB32 pixels are opaque, so pixel() can be compared with the opaque constants below.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, (rows ? y : x) < split ? first : second);
    return image;
}

// Opaque ARGB values, as QImage::pixel returns them for RGB32 images.
constexpr QRgb Red = 0xFFFF0000;
constexpr QRgb Blue = 0xFF0000FF;
constexpr QRgb Green = 0xFF00FF00;
constexpr QRgb White = 0xFFFFFFFF;

class LoadersTest : public EditorTest {
protected:
    void SetUp() override
    {
        // The base SetUp creates the editor that TLoaders is built over, so it runs first.
        EditorTest::SetUp();
        // Stops the test if the temporary folder could not be created.
        ASSERT_TRUE(folder.isValid());
        loaders = std::make_unique<TLoaders>(*editor);
    }

    QString Path(const QString& name) const { return folder.filePath(name); }

    QString WriteBmpFile(const QString& name, const QImage& picture)
    {
        const QString path = Path(name);
        // Creates any subfolders named in the path before writing.
        QDir().mkpath(QFileInfo(path).path());
        WriteFileAtomically(path, WriteBmp(picture));
        return path;
    }

    QString WriteStickmanFile(const QString& name)
    {
        TFigureType type;
        // Copies the built-in Stickman, so the file written is a valid figure type of the current
        // format.
        type.Assign(Types().Type(TFigureTypeList::StickmanSlot));
        const QString path = Path(name);
        type.SaveToFile(path);
        return path;
    }

    // A figure type file of another version: a zlib stream starting with version byte 3.
    QString WriteIncompatibleFile(const QString& name)
    {
        QByteArray compressed;
        CompressStream(QByteArray("\x03\x00\x00\x00", 4), compressed, 9);
        WriteFileAtomically(Path(name), compressed);
        return Path(name);
    }

    // Fills the figure type list with empty user types up to `count` entries.
    void FillTypesTo(int count)
    {
        // Names use the current count, so every filler name is distinct.
        while (Project().FigureTypeCount() < count)
            Project().FigureTypes.Add(std::make_unique<TFigureType>(),
                                      QStringLiteral("filler%1").arg(Project().FigureTypeCount()));
    }

    void StoreOneFrame() { editor->NextFrame(); }

    // Index 0 is the initial background; loaded ones follow it.
    const TImageGeneral& Background(int index) { return *Project().Backgrounds[static_cast<size_t>(index)].Image; }
    QRgb BackgroundPixel(int index, int x, int y) { return Background(index).Picture().pixel(x, y); }

    QTemporaryDir folder;
    std::unique_ptr<TLoaders> loaders;
};

}  // namespace

TEST(FileName, LowerCasesAndCutsFourCharacters)
{
    struct Case {
        const char* path;
        bool keepExtension;
        const char* expected;
    };
    // FileName lower-cases the name and, without keepExtension, drops its last four characters:
    // walk.jpeg becomes walk., and abc, shorter than four, becomes empty.
    const Case cases[] = {
        {"/figures/Stick.STK", false, "stick"},  {"C:/Pictures/Sky.JPG", true, "sky.jpg"},
        {"/a/walk.jpeg", false, "walk."},        {"/a/sky.jpg", true, "sky.jpg"},
        {"abc", false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileName(QString::fromUtf8(c.path), c.keepExtension), QString::fromUtf8(c.expected)) << c.path;
}

// --- Load Background -------------------------------------------------------------------------

TEST_F(LoadersTest, TheSameBackgroundTwiceIsLoadedOnceAndSelected)
{
    Project().AnimationWidth = 32;
    Project().AnimationHeight = 24;
    // Two folders, names differing only in case: both are "sky.jpg".
    QDir().mkpath(Path("one"));
    QDir().mkpath(Path("two"));
    WriteFileAtomically(Path("one/Sky.JPG"), EncodeJpeg(TwoColours(32, 24, 12, Red, Blue), 90));
    WriteFileAtomically(Path("two/sky.jpg"), EncodeJpeg(TwoColours(32, 24, 12, Green, Blue), 90));

    // The picture matches the 32 x 24 canvas, so no size or fit question comes up.
    ui.AnswerOpen(Path("one/Sky.JPG"));
    loaders->LoadBackground();
    ASSERT_EQ(Project().BackgroundCount(), 2);
    EXPECT_EQ(Project().Backgrounds[1].Name, "sky.jpg");
    EXPECT_TRUE(Background(1).IsJpeg());
    EXPECT_EQ(editor->BackgroundSelection(), 1);

    editor->SetBackground(0);
    // Lower-cased, the second name equals the first, so background 1 is selected instead of a new
    // one being added.
    ui.AnswerOpen(Path("two/sky.jpg"));
    loaders->LoadBackground();
    EXPECT_EQ(Project().BackgroundCount(), 2);
    EXPECT_EQ(editor->BackgroundSelection(), 1);
    EXPECT_EQ(editor->BackgroundNames(), (QStringList{"White Back", "sky.jpg"}));
    // Neither load asked a question.
    EXPECT_TRUE(ui.Questions().isEmpty());
    EXPECT_EQ(ui.Calls()[0].Open.Filter, TLoaders::BackgroundFilter);
}

TEST_F(LoadersTest, LargerPictureIsHalvedWithoutAQuestionWhenFramesAreStored)
{
    Project().AnimationWidth = 320;
    Project().AnimationHeight = 240;
    StoreOneFrame();
    ui.AnswerOpen(WriteBmpFile("wide.bmp", TwoColours(640, 480, 320, Red, Blue, false)));
    // With a frame stored, the 640 x 480 picture, twice the canvas both ways, is halved with no
    // question, and the border at column 320 lands at 160.
    ui.AnswerChoice(2);
    loaders->LoadBackground();

    ASSERT_EQ(Project().BackgroundCount(), 2);
    EXPECT_TRUE(ui.Questions().isEmpty());
    EXPECT_EQ(Background(1).PictureWidth(), 320);
    EXPECT_EQ(Background(1).PictureHeight(), 240);
    EXPECT_EQ(Background(1).Picture().size(), QSize(320, 240));
    EXPECT_EQ(BackgroundPixel(1, 159, 100), Red);
    EXPECT_EQ(BackgroundPixel(1, 160, 100), Blue);
    EXPECT_EQ(Project().AnimationWidth, 320);
}

TEST_F(LoadersTest, NarrowPictureIsScaledToTheWidthAndCutToTheTopRows)
{
    Project().AnimationWidth = 320;
    Project().AnimationHeight = 240;
    StoreOneFrame();
    // Rows 0..49 red, then blue: scaled by 3.2 the red ends at row 159.
    ui.AnswerOpen(WriteBmpFile("tall.bmp", TwoColours(100, 400, 50, Red, Blue)));
    ui.AnswerChoice(2);
    // 100 columns times 3.2 fill the width; of the 1280 rows only the top 240 are kept.
    loaders->LoadBackground();

    EXPECT_EQ(Background(1).Picture().size(), QSize(320, 240));
    EXPECT_EQ(BackgroundPixel(1, 319, 159), Red);
    EXPECT_EQ(BackgroundPixel(1, 0, 160), Blue);
    EXPECT_EQ(BackgroundPixel(1, 319, 239), Blue);
}

TEST_F(LoadersTest, YesToTheDimensionQuestionAdoptsThePictureSize)
{
    Project().AnimationWidth = 40;
    Project().AnimationHeight = 30;
    ui.AnswerOpen(WriteBmpFile("first.bmp", TwoColours(40, 30, 15, Red, Blue)));
    // No frame is stored and the picture already has the canvas size, so nothing is asked.
    loaders->LoadBackground();
    ASSERT_EQ(Project().BackgroundCount(), 2);

    const TFloatPoint root = Figure(0).Points()[0];
    ui.AnswerOpen(WriteBmpFile("second.bmp", TwoColours(60, 20, 10, Green, Blue)));
    ui.AnswerYes();
    // The 60 x 20 picture differs in size, so the size question comes up and is answered Yes.
    loaders->LoadBackground();

    EXPECT_EQ(ui.Questions(), QStringList{TLoaders::DimensionQuestion});
    EXPECT_EQ(Project().AnimationWidth, 60);
    EXPECT_EQ(Project().AnimationHeight, 20);
    EXPECT_EQ(editor->Canvas().Image().size(), QSize(60, 20));
    // The new picture keeps its size; the older one is cut at the bottom and padded white.
    EXPECT_EQ(Background(2).Picture().size(), QSize(60, 20));
    EXPECT_EQ(BackgroundPixel(2, 0, 9), Green);
    EXPECT_EQ(Background(1).Picture().size(), QSize(60, 20));
    // The old 40 x 30 picture keeps its pixels: red above row 15, cut to 20 rows, and white from
    // column 40 on.
    EXPECT_EQ(BackgroundPixel(1, 39, 14), Red);
    EXPECT_EQ(BackgroundPixel(1, 39, 19), Blue);
    EXPECT_EQ(BackgroundPixel(1, 40, 0), White);
    EXPECT_EQ(editor->BackgroundSelection(), 2);
    // The figures keep their places.
    EXPECT_EQ(Figure(0).Points()[0], root);
}

TEST_F(LoadersTest, NoToTheDimensionQuestionFitsThePicture)
{
    Project().AnimationWidth = 40;
    Project().AnimationHeight = 30;
    ui.AnswerOpen(WriteBmpFile("big.bmp", TwoColours(80, 60, 30, Red, Blue)));
    // No keeps the 40 x 30 canvas, and the 80 x 60 picture is fitted at half size, so the border
    // at row 30 moves to row 15.
    ui.AnswerNo();
    ui.AnswerChoice(2);
    loaders->LoadBackground();
    EXPECT_EQ(Project().AnimationWidth, 40);
    EXPECT_EQ(Background(1).Picture().size(), QSize(40, 30));
    EXPECT_EQ(BackgroundPixel(1, 0, 14), Red);
    EXPECT_EQ(BackgroundPixel(1, 0, 15), Blue);
}

TEST_F(LoadersTest, PictureOutsideTheCanvasSizesIsFittedWithoutTheSizeQuestion)
{
    Project().AnimationWidth = 40;
    Project().AnimationHeight = 30;
    // A 4 x 3 picture gets no size question even with no frame stored, and is fitted to 40 x 30.
    ui.AnswerOpen(WriteBmpFile("tiny.bmp", TwoColours(4, 3, 1, Red, Blue)));
    ui.AnswerChoice(2);
    loaders->LoadBackground();
    EXPECT_TRUE(ui.Questions().isEmpty());
    EXPECT_EQ(Project().AnimationWidth, 40);
    EXPECT_EQ(Background(1).Picture().size(), QSize(40, 30));
}

// A 20 x 10 picture, left half red, right half blue, on a 40 x 40 canvas with a frame stored
// (so the size question is not asked).
TEST_F(LoadersTest, TheFitQuestionStretchesFitsInsideOrFills)
{
    struct Case {
        TBackgroundFit fit;
        std::vector<std::pair<QPoint, QRgb>> pixels;
    };
    const std::vector<Case> cases = {
        // Stretched: the halves become 20 x 40 each.
        {TBackgroundFit::Stretch, {{{0, 0}, Red}, {{15, 39}, Red}, {{24, 0}, Blue}, {{39, 39}, Blue}}},
        // Whole inside, centred: 40 x 20 from row 10 with white above and below.
        {TBackgroundFit::FitInside, {{{0, 9}, White}, {{0, 10}, Red}, {{39, 29}, Blue}, {{39, 30}, White}}},
        // Covering: 80 x 40 cut to its left 40 columns, all red.
        {TBackgroundFit::Fill, {{{0, 0}, Red}, {{39, 39}, Red}}},
    };
    Project().AnimationWidth = 40;
    Project().AnimationHeight = 40;
    StoreOneFrame();
    for (const Case& c : cases) {
        // The enum value serves as both the file name suffix and the choice answered.
        const int fit = static_cast<int>(c.fit);
        ui.ClearCalls();
        ui.AnswerOpen(WriteBmpFile(QStringLiteral("half%1.bmp").arg(fit), TwoColours(20, 10, 10, Red, Blue, false)));
        ui.AnswerChoice(fit);
        loaders->LoadBackground();
        const int loaded = Project().BackgroundCount() - 1;
        // Two calls: the open dialog and the fit question.
        ASSERT_EQ(ui.Calls().size(), 2u);
        EXPECT_EQ(ui.Calls()[1].Text, TLoaders::FitQuestion);
        EXPECT_EQ(ui.Calls()[1].Choices, TLoaders::FitChoices);
        EXPECT_EQ(Background(loaded).Picture().size(), QSize(40, 40));
        for (const auto& [at, colour] : c.pixels)
            EXPECT_EQ(BackgroundPixel(loaded, at.x(), at.y()) | 0xFF000000, colour)
                << static_cast<int>(c.fit) << " at " << at.x() << "," << at.y();
    }
}

TEST_F(LoadersTest, CancelAtTheFitQuestionLoadsNothingAndAJpegStaysAJpeg)
{
    Project().AnimationWidth = 40;
    Project().AnimationHeight = 40;
    StoreOneFrame();
    WriteFileAtomically(Path("sky.jpg"), EncodeJpeg(TwoColours(20, 10, 10, Red, Blue, false), 90));
    // The undo name shows whether a step was recorded.
    const QString lastStep = editor->UndoName();
    ui.AnswerOpen(Path("sky.jpg"));
    // Cancels the fit choice dialog.
    ui.AnswerCancel(TScriptedInteraction::TCallKind::Choice);
    loaders->LoadBackground();
    EXPECT_EQ(Project().BackgroundCount(), 1);
    EXPECT_EQ(editor->UndoName(), lastStep);

    ui.AnswerOpen(Path("sky.jpg"));
    ui.AnswerChoice(static_cast<int>(TBackgroundFit::FitInside));
    loaders->LoadBackground();
    ASSERT_EQ(Project().BackgroundCount(), 2);
    // Fitted into 40 x 40, yet still backed by JPEG.
    EXPECT_TRUE(Background(1).IsJpeg());
    EXPECT_EQ(Background(1).PictureWidth(), 40);
    EXPECT_EQ(Background(1).PictureHeight(), 40);
}

TEST_F(LoadersTest, APictureThatCannotBeReadAddsNothing)
{
    WriteFileAtomically(Path("broken.bmp"), QByteArray("BM this is not a bitmap"));
    WriteFileAtomically(Path("picture.png"), QByteArray("whatever"));
    ui.AnswerOpen(Path("broken.bmp"));
    // A BMP header with no valid body throws.
    EXPECT_THROW(loaders->LoadBackground(), KeltoError);
    ui.AnswerOpen(Path("picture.png"));
    // The error is caught to check its message, which names only the file.
    try {
        loaders->LoadBackground();
        ADD_FAILURE() << "a file that is no picture was accepted";
    } catch (const KeltoError& error) {
        EXPECT_EQ(error.Message(), "picture.png: it is not a picture Kelto can read");
    }
    // Nothing was added, and background 0 is still selected.
    EXPECT_EQ(Project().BackgroundCount(), 1);
    EXPECT_EQ(editor->BackgroundSelection(), 0);
}

TEST_F(LoadersTest, FullBackgroundListRefusesBeforeTheDialog)
{
    // Fills the list up to MaxBackgrounds with empty images.
    while (Project().BackgroundCount() < TProject::MaxBackgrounds)
        Project().AddBackground(std::make_unique<TImageGeneral>(), QStringLiteral("b%1").arg(Project().BackgroundCount()));
    loaders->LoadBackground();
    EXPECT_EQ(ui.Messages(), QStringList{TooManyBackgroundsMessage});
    // The message is the only recorded call, so no open dialog appeared.
    EXPECT_EQ(ui.Calls().size(), 1u);
}

// --- Load Figure Type ------------------------------------------------------------------------

TEST_F(LoadersTest, FigureTypeFilesLoadWithTheFirstEntryLast)
{
    const QString a = WriteStickmanFile("Alpha.stk");
    const QString b = WriteStickmanFile("beta.stk");
    const QString c = WriteStickmanFile("gamma.stk");
    // Chosen in the order Alpha, beta, gamma.
    ui.AnswerOpenFiles({a, b, c});
    loaders->LoadFigureTypes(Path("figures"));

    const TInteraction::TOpenRequest& request = ui.Calls()[0].Open;
    EXPECT_EQ(request.Filter, TLoaders::FigureTypeFilter);
    EXPECT_EQ(request.DefaultExtension, "stk");
    EXPECT_EQ(request.InitialFolder, Path("figures"));

    // Names are the lower-cased file names, and the first chosen file is loaded last, so alpha
    // comes after gamma. Selections run one below type indexes here: selection 3 is type 4.
    EXPECT_EQ(editor->FigureTypeNames(), (QStringList{"Stickman", "beta", "gamma", "alpha"}));
    EXPECT_EQ(editor->FigureTypeSelection(), 3);
    // Each loaded type also adds a figure to the edited frame.
    ASSERT_EQ(editor->EditedFigures().Count(), 4);
    EXPECT_EQ(Figure(3).TypeIndex, 4);
    EXPECT_EQ(Types().Type(4).SegmentCount, Types().Type(1).SegmentCount);
}

TEST_F(LoadersTest, AMatchingNameAddsAFigureOfTheExistingTypeWithoutReadingTheFile)
{
    ui.AnswerOpenFiles({WriteStickmanFile("walker.stk")});
    loaders->LoadFigureTypes(QString());
    ASSERT_EQ(Project().FigureTypeCount(), 3);

    // The second file does not even exist: it is never read.
    ui.AnswerOpenFiles({Path("elsewhere/WALKER.stk")});
    // WALKER lower-cases to walker, an existing type, so only a figure of type 2 is added.
    loaders->LoadFigureTypes(QString());
    EXPECT_EQ(Project().FigureTypeCount(), 3);
    ASSERT_EQ(editor->EditedFigures().Count(), 3);
    EXPECT_EQ(Figure(2).TypeIndex, 2);
    EXPECT_TRUE(ui.Messages().isEmpty());
}

TEST_F(LoadersTest, RefusedFilesAreReportedAndTheOthersStillLoad)
{
    const QString good = WriteStickmanFile("good.stk");
    const QString old = WriteIncompatibleFile("old.stk");
    WriteFileAtomically(Path("junk.stk"), QByteArray("not compressed at all"));
    ui.AnswerOpenFiles({good, old, Path("junk.stk")});
    // The selection points at good, the one type that loaded.
    loaders->LoadFigureTypes(QString());

    EXPECT_EQ(editor->FigureTypeNames(), (QStringList{"Stickman", "good"}));
    const QStringList messages = ui.Messages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], "old.stk: that .stk file is not compatible with this version of Kelto");
    EXPECT_EQ(messages[1], "junk.stk is not a Kelto figure type (it is not compressed data)");
    EXPECT_EQ(editor->FigureTypeSelection(), 1);
}

TEST_F(LoadersTest, FilesBeyondTheTypeLimitAreNamedNotDropped)
{
    FillTypesTo(TProject::MaxFigureTypes - 1);
    const QString a = WriteStickmanFile("a.stk");
    const QString b = WriteStickmanFile("b.stk");
    const QString c = WriteStickmanFile("c.stk");
    ui.AnswerOpenFiles({a, b, c});
    // One slot is left. With the first file moved last, the order is b, c, a, so b fits and the
    // message names c and a in that order.
    loaders->LoadFigureTypes(QString());

    EXPECT_EQ(Project().FigureTypeCount(), TProject::MaxFigureTypes);
    EXPECT_EQ(Types().Name(TProject::MaxFigureTypes - 1), "b");
    EXPECT_EQ(ui.Messages(), QStringList{TooManyFigureTypesMessage + "; these files were not loaded: c.stk, a.stk"});
    EXPECT_EQ(editor->FigureTypeSelection(), TProject::MaxFigureTypes - 2);
}

TEST_F(LoadersTest, FullTypeListRefusesBeforeTheDialog)
{
    FillTypesTo(TProject::MaxFigureTypes);
    loaders->LoadFigureTypes(QString());
    loaders->LoadSprite();
    EXPECT_EQ(ui.Messages(), (QStringList{TooManyFigureTypesMessage, TooManyFigureTypesMessage}));
    // Each refusal is the only call its loader makes.
    EXPECT_EQ(ui.Calls().size(), 2u);
}

// --- Load Sprite -----------------------------------------------------------------------------

TEST_F(LoadersTest, SpriteHasOneSegmentAlongTheBottomEdge)
{
    ui.AnswerOpen(WriteBmpFile("Ball.BMP", TwoColours(40, 60, 30, Red, Blue)));
    // The sprite type is named after the lower-cased file name without extension.
    loaders->LoadSprite();

    EXPECT_EQ(ui.Calls()[0].Open.Filter, TLoaders::SpriteFilter);
    ASSERT_EQ(Project().FigureTypeCount(), 3);
    EXPECT_EQ(Types().Name(2), "ball");
    const TFigureType& type = Types().Type(2);
    ASSERT_EQ(type.SegmentCount, 1);
    const TSegmentStruct& segment = type.Segments[0];
    EXPECT_EQ(segment.Kind, skSprite);
    EXPECT_EQ(segment.StartHandle, 0);
    EXPECT_EQ(segment.EndHandle, 1);
    // The segment length equals the picture width, 40.
    EXPECT_FLOAT_EQ(segment.Length, 40);
    EXPECT_FLOAT_EQ(segment.Thickness, 10);
    EXPECT_EQ(segment.Angle, 0);
    EXPECT_EQ(type.ImageCount(), 1);
    EXPECT_EQ(type.Images[0]->ImageWidth, 40);
    EXPECT_EQ(type.Images[0]->ImageHeight, 60);
    EXPECT_EQ(editor->FigureTypeSelection(), 1);
    ASSERT_EQ(editor->EditedFigures().Count(), 2);
    EXPECT_EQ(Figure(1).TypeIndex, 2);
}

TEST_F(LoadersTest, GifSpriteUsesTheFirstImage)
{
    TGIFImage gif;
    // Two frames; only the first, 24 x 16, shapes the type.
    gif.AppendFrame(TwoColours(24, 16, 8, Red, Blue));
    gif.AppendFrame(TwoColours(24, 16, 8, Green, Green));
    gif.SaveToFile(Path("anim.GIF"));
    ui.AnswerOpen(Path("anim.GIF"));
    loaders->LoadSprite();
    ASSERT_EQ(Project().FigureTypeCount(), 3);
    EXPECT_FLOAT_EQ(Types().Type(2).Segments[0].Length, 24);
    EXPECT_EQ(Types().Type(2).Images[0]->ImageHeight, 16);
}

TEST_F(LoadersTest, SpriteWithAKnownNameSelectsTheExistingType)
{
    ui.AnswerOpen(WriteBmpFile("ball.bmp", TwoColours(40, 60, 30, Red, Blue)));
    loaders->LoadSprite();
    ui.AnswerOpen(Path("other/BALL.gif"));  // never read
    loaders->LoadSprite();
    EXPECT_EQ(Project().FigureTypeCount(), 3);
    ASSERT_EQ(editor->EditedFigures().Count(), 3);
    EXPECT_EQ(Figure(2).TypeIndex, 2);
}

TEST_F(LoadersTest, SpriteThatCannotBeReadAddsNoType)
{
    WriteFileAtomically(Path("bad.bmp"), QByteArray("BMxx"));
    WriteFileAtomically(Path("bad.gif"), QByteArray("GIF89a"));
    // A BMP and a GIF with valid headers but no content; each load throws.
    for (const char* name : {"bad.bmp", "bad.gif"}) {
        ui.AnswerOpen(Path(name));
        EXPECT_THROW(loaders->LoadSprite(), KeltoError) << name;
    }
    EXPECT_EQ(Project().FigureTypeCount(), 2);
    EXPECT_EQ(editor->FigureTypeNames(), QStringList{"Stickman"});
    EXPECT_EQ(editor->EditedFigures().Count(), 1);
}
