// The streaming GIF export against the in-memory one (BuildGif), which keeps the bytes the
// export has always written: every small project below, with every combination of options,
// must give the same file.

#include "export/Export.h"

#include "core/FileIO.h"
#include "gif/GIFImage.h"
#include "images/ImageGeneral.h"
#include "project/Project.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// One frame: the background, then Stickmen whose roots lie the given distances right of the centre.
TFigures Frame(const TProject& project, std::vector<float> offsets, uint8_t background = 0)
{
    TFigures frame;
    frame.BackgroundIndex = background;
    for (float dx : offsets) {
        frame.Items.push_back(project.NewFigure(TFigureTypeList::StickmanSlot));
        // Only the root moves; the figure keeps its default pose.
        frame.Items.back().MoveBy({dx, 0});
    }
    return frame;
}

// A picture whose left and right halves have the given colours.
std::unique_ptr<TImageGeneral> Picture(int width, int height, QRgb left, QRgb right)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, x < width / 2 ? left : right);
    auto picture = std::make_unique<TImageGeneral>();
    picture->SetBitmap(image);
    return picture;
}

std::unique_ptr<TImageGeneral> SolidPicture(int width, int height, QRgb color)
{
    return Picture(width, height, color, color);
}

struct TProjectCase {
    // Printed in failure messages to name the project.
    std::string Name;
    // Fills a fresh project whose canvas SmallProject has already sized.
    std::function<void(TProject&)> Fill;
};

// repeats[i] is the repeat of offsets[i], so `repeats` must be at least as long as `offsets`.
void Walk(TProject& p, const std::vector<float>& offsets, const std::vector<uint16_t>& repeats)
{
    for (size_t i = 0; i < offsets.size(); ++i)
        p.AppendFrame(Frame(p, {offsets[i]}), repeats[i]);
}

const std::vector<TProjectCase>& ProjectCases()
{
    // Built once, on first use. The lambdas capture nothing, so sharing them between tests is
    // harmless.
    static const std::vector<TProjectCase> cases = {
        {"walk", [](TProject& p) { Walk(p, {0, 10, 20}, {1, 3, 2}); }},
        {"duplicates at the start", [](TProject& p) { Walk(p, {0, 0, 0, 10, 20}, {2, 3, 1, 1, 1}); }},
        {"duplicates in the middle", [](TProject& p) { Walk(p, {0, 10, 10, 10, 20}, {1, 2, 3, 1, 4}); }},
        {"duplicates at the end", [](TProject& p) { Walk(p, {0, 10, 20, 20, 20}, {1, 1, 2, 3, 4}); }},
        {"one frame", [](TProject& p) { Walk(p, {0}, {5}); }},
        {"never transparent",
         [](TProject& p) {
             // Full-canvas pictures in turn: no pixel ever keeps its colour.
             p.AddBackground(SolidPicture(80, 100, qRgb(255, 0, 0)), QStringLiteral("red.bmp"));
             p.AddBackground(SolidPicture(80, 100, qRgb(0, 0, 255)), QStringLiteral("blue.bmp"));
             // Frames 1 and 2 alternate a full red canvas and a full blue one, so no pixel of a
             // later frame matches the one before.
             for (uint8_t background : {1, 2, 1, 2})
                 p.AppendFrame(Frame(p, {}, background), 1);
         }},
        {"a frame that is entirely new",
         [](TProject& p) {
             p.AddBackground(SolidPicture(80, 100, qRgb(0, 200, 0)), QStringLiteral("green.bmp"));
             p.AppendFrame(Frame(p, {0}), 1);
             p.AppendFrame(Frame(p, {6}), 2);
             // The green picture covers the whole canvas, so this frame shares no pixel with the
             // last. The two frames after it are identical.
             p.AppendFrame(Frame(p, {}, 1), 3);
             p.AppendFrame(Frame(p, {-6, 12}), 1);
             p.AppendFrame(Frame(p, {-6, 12}), 1);
         }},
        {"colours of equal use",
         [](TProject& p) {
             // Equal totals are ordered by first use: frame, then use within the frame, then cube index.
             p.AddBackground(Picture(80, 100, qRgb(255, 0, 0), qRgb(0, 0, 255)), QStringLiteral("a.bmp"));
             p.AddBackground(Picture(80, 100, qRgb(0, 255, 0), qRgb(255, 0, 0)), QStringLiteral("b.bmp"));
             p.AddBackground(Picture(80, 100, qRgb(0, 0, 255), qRgb(0, 255, 0)), QStringLiteral("c.bmp"));
             // As drawn, blue and green each cover three half-canvases and red covers two. Blue
             // and green therefore tie, and blue is used first, in frame 1.
             for (uint8_t background : {1, 2, 3, 3})
                 p.AppendFrame(Frame(p, {}, background), 1);
         }},
        {"a picture smaller than the canvas keeps what was drawn before",
         [](TProject& p) {
             // The canvas is not cleared between frames, so both walks must start from white.
             p.AddBackground(SolidPicture(30, 40, qRgb(250, 120, 10)), QStringLiteral("patch.bmp"));
             // The first frame has no background. The 30 × 40 patch drawn afterwards leaves this
             // frame's figures showing wherever it does not reach.
             p.AppendFrame(Frame(p, {-20, 20}), 1);
             p.AppendFrame(Frame(p, {0}, 1), 1);
             p.AppendFrame(Frame(p, {5}, 1), 2);
         }},
        {"times beyond sixteen bits", [](TProject& p) { Walk(p, {0, 10, 10, 10}, {1, 60000, 60000, 60000}); }},
    };
    return cases;
}

QByteArray StreamedBytes(const TProject& project, const TGifOptions& options, const QString& path)
{
    // Failure gives an empty array, which the size check then reports.
    if (ExportGif(project, path, options) != TExportResult::Written)
        return {};
    return ReadWholeFile(path);
}

// The offset of the first byte that differs, or -1.
qsizetype FirstDifference(const QByteArray& a, const QByteArray& b)
{
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            return i;
    // When one array is a prefix of the other, the first difference is the shorter length. For
    // sizes 10 and 12 with equal prefixes, this returns 10.
    return a.size() == b.size() ? -1 : std::min(a.size(), b.size());
}

std::unique_ptr<TProject> SmallProject(const TProjectCase& c)
{
    auto project = std::make_unique<TProject>();
    project->AnimationWidth = 80;
    // 80 × 100 matches the backgrounds the cases add, so those pictures cover the whole canvas.
    project->AnimationHeight = 100;
    c.Fill(*project);
    return project;
}

}  // namespace

TEST(GifStream, WritesTheBytesOfTheInMemoryExportForEveryOption)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("out.gif"));
    for (const TProjectCase& c : ProjectCases()) {
        const auto project = SmallProject(c);
        for (int flags = 0; flags < 8; ++flags)
            for (auto [delay, shrink] : {std::pair{7, 1}, {1, 3}, {40000, 2}}) {
                TGifOptions options;
                options.Delay = delay;
                options.Shrink = shrink;
                options.Merge = flags & 1;
                options.Crop = flags & 2;
                options.Palette = flags & 4;
                // The in-memory export is the reference for the bytes.
                const QByteArray expected = BuildGif(*project, options)->SaveToBytes();
                const QByteArray streamed = StreamedBytes(*project, options, path);
                // Sizes first, then the offset of the first differing byte, with every option in
                // the message.
                ASSERT_EQ(streamed.size(), expected.size()) << c.Name;
                ASSERT_EQ(FirstDifference(streamed, expected), -1)
                    << c.Name << ": merge " << options.Merge << " crop " << options.Crop << " palette "
                    << options.Palette << " delay " << delay << " shrink " << shrink;
            }
    }
}

TEST(GifStream, CancelInEitherWalkWritesNothingAndKeepsTheOldFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("anim.gif"));
    // An existing file, which a cancelled export must leave untouched.
    WriteFileAtomically(path, "old contents");
    const auto project = SmallProject(ProjectCases()[0]);  // three frames

    // With the global table the frames are walked twice: six steps.
    for (int cancelAt : {1, 4, 5}) {
        std::vector<int> steps;
        const auto cancel = [&](int step, int stepCount) {
            EXPECT_EQ(stepCount, 6);
            steps.push_back(step);
            // The export goes on while this returns true. With cancelAt 4, steps 0..3 pass and
            // step 4 cancels, so five steps are recorded.
            return step < cancelAt;
        };
        EXPECT_EQ(ExportGif(*project, path, TGifOptions{}, cancel), TExportResult::Cancelled);
        EXPECT_EQ(steps.back(), cancelAt);
        EXPECT_EQ(steps.size(), size_t(cancelAt + 1));
        EXPECT_EQ(ReadWholeFile(path), QByteArray("old contents"));
        // No temporary file is left beside the old one.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"anim.gif"});
    }

    // Without it, once: three steps.
    TGifOptions options;
    // Without the global table there is one walk.
    options.Palette = false;
    std::vector<int> steps;
    EXPECT_EQ(ExportGif(*project, path, options,
                        [&](int step, int stepCount) {
                            EXPECT_EQ(stepCount, 3);
                            steps.push_back(step);
                            return true;
                        }),
              TExportResult::Written);
    // The steps come once each, in order.
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2}));
}
