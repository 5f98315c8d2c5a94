#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

class TFigures;
class TProject;

// Timeline thumbnails: `ThumbHeight` pixels high, as wide as the animation's aspect gives.
inline constexpr int ThumbHeight = 55;   // the strip's height 81 less 26
inline constexpr int ThumbOversample = 2;

int ThumbWidthFor(const TProject& project);

// The thumbnail made when a frame is appended or stored: the frame at full size, shrunk by
// AnimationHeight / ThumbHeight. An animation lower than a thumbnail is rendered at a zoom
// instead, as MakeOversampledThumbnail does, so the reduction never has to enlarge.
QImage MakeThumbnail(const TProject& project, const TFigures& frame);

// The thumbnail made when all are rebuilt (size change, project opened): the frame rendered
// at twice the thumbnail size and shrunk by 2.
QImage MakeOversampledThumbnail(const TProject& project, const TFigures& frame);

// The pictures of the timeline, one entry per stored frame. A picture is made the first time it
// is asked for, so opening a long animation or changing its size costs nothing until the strip
// shows the frames; the pictures kept stay within a byte budget, the least recently shown going
// first. Each entry remembers which of the two ways above makes its picture, so a picture made
// again after it was dropped is the one the frame had. Entries move with their frames when frames
// are inserted or deleted, keeping the pictures they hold.
class TThumbnailCache {
public:
    // How an entry's picture is made: MakeThumbnail or MakeOversampledThumbnail.
    enum class TKind : uint8_t { Stored, Rebuilt };

    // About 1,000 thumbnails of a 505 x 425 animation; always at least the last one made.
    static constexpr qsizetype DefaultBudget = qsizetype(16) << 20;

    explicit TThumbnailCache(qsizetype budgetBytes = DefaultBudget) : budget(budgetBytes) {}

    int Count() const { return static_cast<int>(entries.size()); }
    // `count` entries of one kind, no picture kept.
    void Reset(int count, TKind kind);
    // Follows a frame count changed elsewhere: entries below `count` stay, new ones are Stored;
    // every picture is dropped, since the frames may have moved.
    void Refresh(int count);
    void Append(TKind kind);
    // The frame changed: its picture is made again, the given way, when next asked for.
    void Changed(int index, TKind kind);
    // A new entry at `index` that shows the picture of entry `source` (numbered before the insert).
    void InsertCopy(int index, int source);
    // `count` new entries from `index` on, no picture kept.
    void Insert(int index, int count, TKind kind);
    void Remove(int index, int count = 1);

    // The picture of stored frame `index` of `project`, made now unless it is kept.
    QImage Picture(const TProject& project, int index);
    bool Holds(int index) const;
    qsizetype BytesHeld() const { return bytes; }
    // Pictures made so far.
    int RenderCount() const { return renders; }

private:
    struct TEntry {
        QImage Image;
        uint64_t LastUse = 0;
        TKind Kind = TKind::Stored;
    };

    void Drop(TEntry& entry);
    void Trim();

    std::vector<TEntry> entries;
    qsizetype budget;
    qsizetype bytes = 0;
    uint64_t clock = 0;
    int renders = 0;
};
