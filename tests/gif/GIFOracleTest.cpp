// giflib is used here only as an independent check: it decodes the files we write, and it
// encodes files (interlaced ones too) that our reader must decode to the same pixels.
#include "GIFTestSupport.h"

#include "gif/GIFImage.h"

#include <gif_lib.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

// Holds the bytes being decoded and the read offset; passed to giflib as UserData so
// ReadFromMemory can serve reads from memory.
struct MemoryInput {
    QByteArray data;
    qsizetype pos = 0;
};

// Copies at most the requested length from the current offset and advances it. Near the end it
// returns fewer bytes, and once the data is used up it returns 0.
int ReadFromMemory(GifFileType* gif, GifByteType* target, int length)
{
    auto* input = static_cast<MemoryInput*>(gif->UserData);
    const int n = static_cast<int>(std::min<qsizetype>(length, input->data.size() - input->pos));
    std::memcpy(target, input->data.constData() + input->pos, static_cast<size_t>(n));
    input->pos += n;
    return n;
}

// Appends everything giflib writes to the QByteArray held in UserData and always reports the full
// length as written.
int WriteToMemory(GifFileType* gif, const GifByteType* source, int length)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(source), length);
    return length;
}

// Decodes a whole file with giflib; the caller closes it.
GifFileType* DecodeWithGiflib(MemoryInput& input)
{
    // EXPECT is used instead of ASSERT because gtest's ASSERT only works in functions that return
    // void. A failed open therefore returns null, and callers must check for it.
    int error = 0;
    GifFileType* gif = DGifOpen(&input, ReadFromMemory, &error);
    EXPECT_NE(gif, nullptr) << GifErrorString(error);
    if (gif) {
        // DGifSlurp reads every frame, with its raster and extension blocks, into SavedImages.
        EXPECT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
    }
    return gif;
}

std::vector<TGIFColor> ColorsOf(const ColorMapObject* map)
{
    std::vector<TGIFColor> colors;
    // A missing table yields an empty vector, which compares equal to Padded of an empty
    // TGIFColorMap.
    if (map)
        for (int i = 0; i < map->ColorCount; ++i)
            colors.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
    return colors;
}

// Our table padded with black to the power of two it is written with.
std::vector<TGIFColor> Padded(const TGIFColorMap& map)
{
    std::vector<TGIFColor> colors = map.Colors();
    // The written table has 2^BitsPerPixel entries, and giflib reports that count. With
    // BitsPerPixel 3, six colours become eight, the last two default-constructed.
    if (!colors.empty())
        colors.resize(size_t(1) << map.BitsPerPixel());
    return colors;
}

int LoopCountOf(const SavedImage& image)
{
    // giflib stores the 11-byte application identifier and its data sub-block as two consecutive
    // blocks, so the loop stops one block short to leave room for i + 1.
    for (int i = 0; i + 1 < image.ExtensionBlockCount; ++i) {
        const ExtensionBlock& block = image.ExtensionBlocks[i];
        if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
            std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0) {
            const ExtensionBlock& data = image.ExtensionBlocks[i + 1];
            // Sub-block id 1 carries the loop count as a little-endian 16-bit value; -1 below
            // means no loop block was found.
            if (data.ByteCount >= 3 && data.Bytes[0] == 1)
                return data.Bytes[1] | (data.Bytes[2] << 8);
        }
    }
    return -1;
}

// Stick-figure-like frames: white, with a black figure of lines and a red circle moving right.
QImage FigureFrame(int width, int height, int step)
{
    QImage bitmap(width, height, QImage::Format_RGB32);
    bitmap.fill(qRgb(255, 255, 255));
    // The figure moves 9 pixels right per step: a three-pixel-wide line from y 30 to 119 and a
    // filled circle of radius under 10 centred at (cx, 20).
    const int cx = 40 + 9 * step;
    for (int y = 30; y < 120; ++y)
        for (int t = -1; t <= 1; ++t)
            bitmap.setPixel(cx + t, y, qRgb(0, 0, 0));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int dx = x - cx, dy = y - 20;
            if (dx * dx + dy * dy < 100)
                bitmap.setPixel(x, y, qRgb(220, 30, 30));
        }
    // The corner pixel depends on the step, so frames for different steps always differ somewhere.
    bitmap.setPixel(width - 1, height - 1, qRgb(0, 0, 255 - step));
    return bitmap;
}

QImage NoiseFrame(int width, int height, uint32_t seed)
{
    std::mt19937 rng(seed);
    QImage bitmap(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.setPixel(x, y, rng() | 0xFF000000u);
    return bitmap;
}

void ExpectGiflibSeesOurImage(const TGIFImage& image)
{
    // Saves the image, lets giflib decode the bytes, and compares the screen, the global table,
    // and each frame's geometry, table, raw pixels, delay, disposal and transparency, plus loop
    // count 0 on frame 0.
    MemoryInput input{image.SaveToBytes()};
    GifFileType* gif = DecodeWithGiflib(input);
    ASSERT_NE(gif, nullptr);
    EXPECT_EQ(gif->SWidth, image.Header.Width);
    EXPECT_EQ(gif->SHeight, image.Header.Height);
    EXPECT_EQ(ColorsOf(gif->SColorMap), Padded(image.GlobalColorMap()));
    ASSERT_EQ(gif->ImageCount, image.FrameCount());
    for (int i = 0; i < image.FrameCount(); ++i) {
        const TGIFSubImage& frame = image.Frame(i);
        const SavedImage& saved = gif->SavedImages[i];
        EXPECT_EQ(saved.ImageDesc.Left, frame.Left()) << "frame " << i;
        EXPECT_EQ(saved.ImageDesc.Top, frame.Top()) << "frame " << i;
        ASSERT_EQ(saved.ImageDesc.Width, frame.Width()) << "frame " << i;
        ASSERT_EQ(saved.ImageDesc.Height, frame.Height()) << "frame " << i;
        EXPECT_EQ(ColorsOf(saved.ImageDesc.ColorMap), Padded(frame.ColorMap)) << "frame " << i;
        EXPECT_EQ(std::memcmp(saved.RasterBits, frame.Pixels(), frame.PixelCount()), 0) << "frame " << i;
        GraphicsControlBlock gcb;
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &gcb), GIF_OK);
        EXPECT_EQ(gcb.DelayTime, frame.Delay()) << "frame " << i;
        // Dereferences GraphicControl(), so every frame passed in must carry a graphic control
        // block.
        EXPECT_EQ(gcb.DisposalMode, frame.GraphicControl()->Disposal()) << "frame " << i;
        EXPECT_EQ(gcb.TransparentColor, frame.Transparent() ? frame.TransparentIndex() : NO_TRANSPARENT_COLOR)
            << "frame " << i;
    }
    EXPECT_EQ(LoopCountOf(gif->SavedImages[0]), 0);
    int error = 0;
    DGifCloseFile(gif, &error);
}

} // namespace

TEST(GIFOracle, GiflibDecodesOurExportLikeFiles)
{
    struct Case {
        const char* name;
        bool noise;
        bool unify;
        TFrameOptimizations options;
    };
    // The noise cases exercise tables with many colours. Unify decides between one global table
    // and a local table per frame.
    const Case cases[] = {
        {"local tables", false, false, {}},
        {"unified, merged, cropped", false, true, foMerge | foCrop},
        {"noise, unified", true, true, foMerge | foCrop},
        {"noise, local tables", true, false, foMerge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGIFImage image;
        for (int step = 0; step < 4; ++step) {
            // Step 3 repeats step 2's figure, so the last figure frame is an exact duplicate.
            // Noise seeds step / 2, which makes frames 0 and 1 equal, and likewise frames 2 and 3.
            const QImage bitmap = c.noise ? NoiseFrame(101, 85, uint32_t(step / 2)) : FigureFrame(160, 130, step == 3 ? 2 : step);
            const int index = image.AppendFrame(bitmap);
            if (index == 0)
                image.Frame(0).AddLoopExtension(0);
            TGIFGraphicControlExtension& control = image.Frame(index).AddGraphicControl();
            control.Delay = static_cast<uint16_t>(5 * (step + 1));
            // Frame 1 uses disposal 1 and the others 0, so both values reach giflib's GCB
            // decoding.
            control.SetDisposal(step == 1 ? 1 : 0);
        }
        if (c.unify)
            image.UnifyColorTables();
        image.ApplyFrameOptimizations(c.options);
        // & binds tighter than &&, so this reads (options & foCrop) && !noise.
        if (c.options & foCrop && !c.noise) {
            // The repeated last frame was dropped and the others cut down to their changes.
            ASSERT_EQ(image.FrameCount(), 3);
            EXPECT_TRUE(image.Frame(1).Transparent());
            EXPECT_LT(image.Frame(1).Width(), 160);
        }
        ExpectGiflibSeesOurImage(image);
    }
}

TEST(GIFOracle, OurReaderDecodesGiflibFiles)
{
    struct Case {
        const char* name;
        int bits; // colour table size 2^bits
        bool interlaced;
        bool localTable;
    };
    const Case cases[] = {
        {"8-bit global", 8, false, false}, {"8-bit interlaced", 8, true, false}, {"4-bit local", 4, false, true},
        {"1-bit interlaced local", 1, true, true}, {"2-bit", 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Width 97 is odd and not a multiple of 8, so rows do not line up with byte or pass
        // boundaries.
        const int width = 97, height = 45, colors = 1 << c.bits;
        std::vector<GifColorType> palette(static_cast<size_t>(colors));
        for (int i = 0; i < colors; ++i)
            palette[size_t(i)] = {GifByteType(i * 7), GifByteType(255 - i), GifByteType(i * 3)};
        ColorMapObject* map = GifMakeMapObject(colors, palette.data());

        // Frame 0 is noise, frame 1 a smaller picture with few colours, at an offset.
        std::mt19937 rng(11);
        std::vector<std::vector<uint8_t>> pixels(2);
        for (int i = 0; i < width * height; ++i)
            pixels[0].push_back(static_cast<uint8_t>(rng() % uint32_t(colors)));
        for (int i = 0; i < 30 * 20; ++i)
            pixels[1].push_back(static_cast<uint8_t>((i / 7) % colors));
        const int frameWidth[] = {width, 30}, frameHeight[] = {height, 20}, left[] = {0, 9}, top[] = {0, 4};

        QByteArray file;
        int error = 0;
        GifFileType* gif = EGifOpen(&file, WriteToMemory, &error);
        ASSERT_NE(gif, nullptr);
        // Forces the GIF89a signature, which graphic control and application extensions require.
        EGifSetGifVersion(gif, true);
        // The colour table goes either into the screen descriptor or into each image descriptor,
        // never both.
        ASSERT_EQ(EGifPutScreenDesc(gif, width, height, c.bits, 0, c.localTable ? nullptr : map), GIF_OK);
        EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
        EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
        // Sub-block id 1 followed by loop count 7, low byte first.
        const unsigned char loop[] = {1, 7, 0};
        EGifPutExtensionBlock(gif, 3, loop);
        EGifPutExtensionTrailer(gif);
        for (int f = 0; f < 2; ++f) {
            GraphicsControlBlock gcb {};
            // Disposal modes 1 and 2; the reader must report them as the same numbers.
            gcb.DisposalMode = f == 0 ? DISPOSE_DO_NOT : DISPOSE_BACKGROUND;
            gcb.DelayTime = 13 + f;
            gcb.TransparentColor = f == 1 ? 1 : NO_TRANSPARENT_COLOR;
            GifByteType extension[4];
            EGifGCBToExtension(&gcb, extension);
            ASSERT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension), GIF_OK);
            ASSERT_EQ(EGifPutImageDesc(gif, left[f], top[f], frameWidth[f], frameHeight[f], c.interlaced,
                                       c.localTable ? map : nullptr),
                      GIF_OK);
            // For interlaced frames, rows are handed to EGifPutLine in GIF pass order: every 8th
            // from row 0, every 8th from row 4, every 4th from row 2, then every 2nd from row 1.
            // The reader must put them back in row order for the byte comparison to hold.
            std::vector<int> rows;
            if (c.interlaced) {
                for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
                    for (int y = start; y < frameHeight[f]; y += step)
                        rows.push_back(y);
            } else {
                for (int y = 0; y < frameHeight[f]; ++y)
                    rows.push_back(y);
            }
            for (int y : rows)
                ASSERT_EQ(EGifPutLine(gif, pixels[size_t(f)].data() + y * frameWidth[f], frameWidth[f]), GIF_OK);
        }
        ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK);
        GifFreeMapObject(map);

        TGIFImage image;
        image.LoadFromBytes(file);
        EXPECT_EQ(image.Header.Width, width);
        EXPECT_EQ(image.Header.Height, height);
        ASSERT_EQ(image.FrameCount(), 2);
        // The loop block written before frame 0 is expected to be the first extension attached to
        // frame 0.
        const auto* loopBlock = dynamic_cast<const TGIFAppExtNSLoop*>(image.Frame(0).Extensions()[0].get());
        ASSERT_NE(loopBlock, nullptr);
        EXPECT_EQ(loopBlock->LoopCount, 7);
        for (int f = 0; f < 2; ++f) {
            const TGIFSubImage& frame = image.Frame(f);
            EXPECT_EQ(frame.Left(), left[f]);
            EXPECT_EQ(frame.Top(), top[f]);
            ASSERT_EQ(frame.Width(), frameWidth[f]);
            ASSERT_EQ(frame.Height(), frameHeight[f]);
            EXPECT_EQ(frame.Interlaced(), c.interlaced);
            // ActiveColorMap yields the local table when present and the global one otherwise, so
            // both layouts report the full 2^bits entries.
            EXPECT_EQ(frame.ActiveColorMap().ColorCount(), colors);
            EXPECT_EQ(frame.ActiveColorMap().Color(colors - 1),
                      (TGIFColor{uint8_t((colors - 1) * 7), uint8_t(256 - colors), uint8_t((colors - 1) * 3)}));
            EXPECT_EQ(std::vector<uint8_t>(frame.Pixels(), frame.Pixels() + frame.PixelCount()), pixels[size_t(f)]);
            EXPECT_EQ(frame.Delay(), 13 + f);
            EXPECT_EQ(frame.GraphicControl()->Disposal(), f == 0 ? 1 : 2);
            EXPECT_EQ(frame.Transparent(), f == 1);
            if (f == 1) {
                EXPECT_EQ(frame.TransparentIndex(), 1);
            }
        }
    }
}
