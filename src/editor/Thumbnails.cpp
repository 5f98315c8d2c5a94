/*
 * Renders frame thumbnails at the fixed height ThumbHeight and caches one slot per frame, holding
 * the frame's kind, its image and a last-use stamp. The editor keeps the slots aligned with the
 * project's frames through Reset, Append, Insert, InsertCopy, Remove and Changed. Picture renders
 * an image only on demand and keeps a running byte total. When that total passes the budget, Trim
 * drops the least recently used images.
 */
#include "editor/Thumbnails.h"

#include "figure/ShrinkBitmap.h"
#include "project/FrameDrawing.h"
#include "project/Project.h"

#include <QPainter>

#include <algorithm>
#include <functional>
#include <utility>

int ThumbWidthFor(const TProject& project)
{
    const int height = std::max(project.AnimationHeight, 1);
    // The width keeps the aspect ratio and is computed in 64 bits so the product cannot overflow.
    // A 640x480 animation gets a width of 4/3 of ThumbHeight. The height is clamped to 1 to avoid
    // division by zero, and the width never drops below 1.
    return std::max(static_cast<int>(static_cast<int64_t>(project.AnimationWidth) * ThumbHeight / height), 1);
}

namespace {

QImage Shrunk(const QImage& source, int width, int height, double factor)
{
    QImage result = NewCanvas(width, height);
    if (!source.isNull())
        ShrinkBitmap(source, result, factor);
    return result;
}

}  // namespace

QImage MakeThumbnail(const TProject& project, const TFigures& frame)
{
    // Shrinking would have to enlarge these animations, so they are drawn directly at a multiple
    // of the thumbnail size instead.
    if (project.AnimationHeight < ThumbHeight)
        return MakeOversampledThumbnail(project, frame);
    const QImage full = RenderFrame(project, frame, 1.0f);
    // The factor is the source height over the thumbnail height, the ratio ShrinkBitmap reduces
    // by.
    const double factor = static_cast<double>(project.AnimationHeight) / ThumbHeight;
    return Shrunk(full, ThumbWidthFor(project), ThumbHeight, factor);
}

QImage MakeOversampledThumbnail(const TProject& project, const TFigures& frame)
{
    const int width = ThumbWidthFor(project);
    QImage work = NewCanvas(ThumbOversample * width, ThumbOversample * ThumbHeight);
    {
        QPainter painter(&work);
        // Zoom maps the animation's height onto the oversampled canvas height.
        const float zoom = static_cast<float>(ThumbOversample * ThumbHeight) /
                           static_cast<float>(std::max(project.AnimationHeight, 1));
        DrawFrame(painter, project, frame, zoom);
    }
    return Shrunk(work, width, ThumbHeight, ThumbOversample);
}

void TThumbnailCache::Reset(int count, TKind kind)
{
    entries.clear();
    // A negative count gives an empty cache.
    entries.resize(static_cast<size_t>(std::max(count, 0)));
    for (TEntry& slot : entries)
        slot.Kind = kind;
    bytes = 0;
}

void TThumbnailCache::Refresh(int count)
{
    // Drops every image but keeps the existing kinds; slots added by growing get the default kind.
    for (TEntry& slot : entries)
        Drop(slot);
    entries.resize(static_cast<size_t>(std::max(count, 0)));
}

void TThumbnailCache::Append(TKind kind)
{
    entries.emplace_back();
    entries.back().Kind = kind;
}

void TThumbnailCache::Changed(int index, TKind kind)
{
    TEntry& slot = entries.at(static_cast<size_t>(index));
    Drop(slot);
    slot.Kind = kind;
}

void TThumbnailCache::InsertCopy(int index, int source)
{
    TEntry copy = entries.at(static_cast<size_t>(source));
    // The copy shares the image data, yet its bytes are counted again, because the budget counts
    // each slot separately.
    copy.LastUse = ++clock;
    bytes += copy.Image.sizeInBytes();
    entries.insert(entries.begin() + index, std::move(copy));
    Trim();
}

void TThumbnailCache::Insert(int index, int count, TKind kind)
{
    TEntry entry;
    entry.Kind = kind;
    // New slots hold no image, so no trim is needed.
    entries.insert(entries.begin() + index, static_cast<size_t>(count), entry);
}

void TThumbnailCache::Remove(int index, int count)
{
    // The range [index, index + count) must lie within the cache.
    const auto first = entries.begin() + index;
    for (auto entry = first; entry != first + count; ++entry)
        Drop(*entry);
    entries.erase(first, first + count);
}

QImage TThumbnailCache::Picture(const TProject& project, int index)
{
    TEntry& slot = entries.at(static_cast<size_t>(index));
    slot.LastUse = ++clock;
    if (slot.Image.isNull()) {
        const TFigures& frame = project.Frames.at(static_cast<size_t>(index));
        // Kinds other than Stored are always drawn oversampled, whatever the animation's size.
        slot.Image = slot.Kind == TKind::Stored ? MakeThumbnail(project, frame) : MakeOversampledThumbnail(project, frame);
        bytes += slot.Image.sizeInBytes();
        ++renders;
        const QImage picture = slot.Image;  // shared: survives the trim below
        Trim();
        return picture;
    }
    return slot.Image;
}

bool TThumbnailCache::Holds(int index) const
{
    return index >= 0 && index < Count() && !entries[static_cast<size_t>(index)].Image.isNull();
}

void TThumbnailCache::Drop(TEntry& slot)
{
    // A null image has size 0, so dropping an empty slot leaves the byte total unchanged.
    bytes -= slot.Image.sizeInBytes();
    slot.Image = QImage();
}

// Over the budget, the most recently used pictures that fill half of it stay: trimming then
// happens once per many pictures made, not on every one.
void TThumbnailCache::Trim()
{
    if (bytes <= budget)
        return;
    std::vector<std::pair<uint64_t, size_t>> held;
    for (size_t i = 0; i < entries.size(); ++i)
        if (!entries[i].Image.isNull())
            held.emplace_back(entries[i].LastUse, i);
    // Newest first by LastUse.
    std::sort(held.begin(), held.end(), std::greater<>());
    qsizetype kept = 0;
    bool full = false;
    for (size_t k = 0; k < held.size(); ++k) {
        TEntry& slot = entries[held[k].second];
        const qsizetype size = slot.Image.sizeInBytes();
        // The newest picture always stays, even alone over half the budget. After the first miss
        // everything older is dropped, even if it would fit. With a budget of 100 and sizes 30,
        // 30, 30 newest first, two stay (60) and the third goes.
        if (!full && (k == 0 || kept + size <= budget / 2)) {
            kept += size;
        } else {
            full = true;
            Drop(slot);
        }
    }
}
