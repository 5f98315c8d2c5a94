/*
 * Edits the skeleton of a figure type while keeping its parallel vectors in step: Segments and
 * SegmentImages hold one entry per segment, Handles one more, and Styles follows through
 * SetSegmentCount. AddSegment appends a segment that ends at a new last handle, so tree order
 * holds. DeleteSegment removes only leaf segments, keeps handle and image numbers dense by moving
 * the last one into the freed number, and then recomputes every handle's children and parent with
 * RebuildHandles. Assign deep-copies another type, images included.
 */
#include "figure/FigureType.h"

void TFigureType::SetSegmentCount(int count)
{
    SegmentCount = static_cast<uint8_t>(count);
    Segments.resize(static_cast<size_t>(count));
    SegmentImages.resize(static_cast<size_t>(count));
    // Handles are numbered 0..count: the root plus one end per segment.
    Handles.resize(static_cast<size_t>(count) + 1);
    // Styles grow or shrink only when the type already has them.
    Styles.Resize(count);
}

void TFigureType::SetImageCount(int count)
{
    const size_t old = Images.size();
    Images.resize(static_cast<size_t>(count));
    for (size_t i = old; i < Images.size(); ++i)
        Images[i] = std::make_unique<TImageArray>();
}

void TFigureType::RebuildHandles()
{
    // Children are cleared first because the pass below only appends; ParentSegment is overwritten
    // for each handle that ends a segment.
    for (TVertexStruct& handle : Handles) {
        handle.Children.clear();
        handle.ChildCount = 0;
    }
    Handles[0].ParentSegment = -1;
    // Visiting segments in index order leaves each Children list ascending; every start and end
    // must name an existing handle.
    for (int j = 0; j < SegmentCount; ++j) {
        const TSegmentStruct& seg = Segments[static_cast<size_t>(j)];
        TVertexStruct& start = Handles[seg.StartHandle];
        start.Children.push_back(static_cast<uint8_t>(j));
        start.ChildCount = static_cast<uint8_t>(start.Children.size());
        Handles[seg.EndHandle].ParentSegment = static_cast<int16_t>(j);
    }
}

void TFigureType::AddSegment(uint8_t startHandle, TSegmentKind kind, float length, float thickness, double angle,
                             bool isStatic, uint8_t imageIndex)
{
    const int n = SegmentCount;
    // The resize comes first so that slot n and handle n + 1 exist; start is taken after it, so
    // the reference is not invalidated.
    SetSegmentCount(n + 1);
    TSegmentStruct& seg = Segments[static_cast<size_t>(n)];
    seg.StartHandle = startHandle;
    // E.g. a type with 2 segments has handles 0..2, so the new segment 2 ends at handle 3.
    seg.EndHandle = static_cast<uint8_t>(n + 1);
    seg.Length = length;
    seg.Angle = angle;
    seg.Thickness = thickness;
    seg.Kind = kind;
    seg.Static = isStatic ? 1 : 0;
    SegmentImages[static_cast<size_t>(n)] = imageIndex;
    // The new handle starts nothing and is ended by the new segment.
    Handles[static_cast<size_t>(n) + 1] = TVertexStruct{0, {}, static_cast<int16_t>(n)};
    TVertexStruct& start = Handles[startHandle];
    start.Children.push_back(static_cast<uint8_t>(n));
    start.ChildCount = static_cast<uint8_t>(start.Children.size());
}

bool TFigureType::DeleteSegment(int s)
{
    const int n = SegmentCount;
    // A type keeps at least one segment, and only a segment whose end handle starts nothing (a
    // leaf) can go.
    if (n <= 1 || s < 0 || s >= n)
        return false;
    const uint8_t e = Segments[static_cast<size_t>(s)].EndHandle;
    if (Handles[e].ChildCount > 0)
        return false;

    // Keep handle numbers dense: the last handle takes over the freed number.
    const uint8_t last = static_cast<uint8_t>(n);
    // Styles see the handle numbers before the renumbering below, so fills drop e and rename last
    // in the same step.
    Styles.SegmentDeleted(s, e, last);
    if (e != last) {
        // Handle last (n) moves into the freed number e, and the segments starting at it and the
        // one ending at it are repointed; Handles[last] itself goes when SetSegmentCount shrinks
        // the vector.
        Handles[e] = Handles[last];
        for (uint8_t child : Handles[e].Children)
            Segments[child].StartHandle = e;
        Segments[static_cast<size_t>(Handles[e].ParentSegment)].EndHandle = e;
    }

    // Drop the segment's image unless another sprite segment shares it.
    if (Segments[static_cast<size_t>(s)].Kind == skSprite && !Images.empty()) {
        const uint8_t k = SegmentImages[static_cast<size_t>(s)];
        bool shared = false;
        for (int j = 0; j < n; ++j)
            if (j != s && Segments[static_cast<size_t>(j)].Kind == skSprite && SegmentImages[static_cast<size_t>(j)] == k)
                shared = true;
        // Images stay dense like handles: the last image is copied into slot k and its users
        // renumbered. E.g. with 4 images and k = 1, image 3 becomes image 1 and the count drops to
        // 3. The k check skips a number that names no image.
        if (!shared && k < Images.size()) {
            const uint8_t h = static_cast<uint8_t>(Images.size() - 1);
            if (h > k) {
                Images[k]->Assign(*Images[h]);
                for (int j = 0; j < n; ++j)
                    if (Segments[static_cast<size_t>(j)].Kind == skSprite && SegmentImages[static_cast<size_t>(j)] == h)
                        SegmentImages[static_cast<size_t>(j)] = k;
            }
            SetImageCount(h);
        }
    }

    // Later segments shift down one, so their indices change, and RebuildHandles recomputes
    // children and parents from the shifted list. SegmentDeleted already erased style s, so the
    // Resize inside SetSegmentCount finds the right size.
    for (int j = s; j < n - 1; ++j) {
        Segments[static_cast<size_t>(j)] = Segments[static_cast<size_t>(j) + 1];
        SegmentImages[static_cast<size_t>(j)] = SegmentImages[static_cast<size_t>(j) + 1];
    }
    SetSegmentCount(n - 1);
    RebuildHandles();
    return true;
}

void TFigureType::Assign(const TFigureType& source)
{
    if (&source == this)
        return;
    // Images are held by unique_ptr, so SetImageCount first provides enough objects and each is
    // then copied through its own Assign.
    SetSegmentCount(source.SegmentCount);
    Segments = source.Segments;
    SegmentImages = source.SegmentImages;
    Handles = source.Handles;
    SetImageCount(source.ImageCount());
    for (size_t i = 0; i < Images.size(); ++i)
        Images[i]->Assign(*source.Images[i]);
    Styles = source.Styles;
    UnknownSections = source.UnknownSections;
}
