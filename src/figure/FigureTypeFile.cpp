#include "core/ByteStream.h"
#include "core/Compression.h"
#include "figure/FigureType.h"
#include "core/FileIO.h"
#include "core/KeltoError.h"

#include <cmath>
#include <vector>

// The type record (segments, then the images when a sprite segment uses them) and the ".stk"
// file: version byte 1 and the record, or version byte 2, the record and sections, compressed
// with zlib.

namespace {

constexpr int BestCompression = 3;
// Far above any real figure type file, yet small enough that a hostile one cannot exhaust memory.
constexpr qsizetype MaxStkFileSize = qsizetype(256) << 20;
constexpr qsizetype MaxStkContentSize = qsizetype(256) << 20;
// Lengths and pen widths of real types are canvas-sized; beyond this, posing and drawing could
// no longer turn positions into pixel coordinates.
constexpr double MaxSegmentSize = 1e5;

QString DamagedMessage() { return QStringLiteral("that .stk file is damaged"); }
QString IncompatibleMessage() { return QStringLiteral("that .stk file is not compatible with this version of Kelto"); }

// The 24 bytes of a segment: start and end handle, 2 zero bytes, length, angle, thickness,
// kind, static flag, 2 zero bytes.
void WriteSegment(ByteWriter& out, const TSegmentStruct& seg)
{
    out.U8(seg.StartHandle);
    out.U8(seg.EndHandle);
    out.Zeros(2);
    out.F32(seg.Length);
    out.F64(seg.Angle);
    out.F32(seg.Thickness);
    out.U8(seg.Kind);
    out.U8(seg.Static);
    out.Zeros(2);
}

TSegmentStruct ReadSegment(ByteReader& in)
{
    TSegmentStruct seg;
    seg.StartHandle = in.U8();
    seg.EndHandle = in.U8();
    in.Skip(2);
    seg.Length = in.F32();
    seg.Angle = in.F64();
    seg.Thickness = in.F32();
    seg.Kind = static_cast<TSegmentKind>(in.U8());
    seg.Static = in.U8();
    in.Skip(2);
    return seg;
}

bool SizeIsUsable(float value) { return std::isfinite(value) && std::fabs(value) <= MaxSegmentSize; }

// Everything posing and drawing rely on: at least one segment; known kinds and usable sizes;
// tree order (every segment starts at the root or at the end of an earlier segment); every
// handle but the root the end of exactly one segment; sprite segments naming existing images.
bool IsWellFormed(const TFigureType& type)
{
    const int n = type.SegmentCount;
    if (n < 1 || type.Segments.size() != size_t(n) || type.SegmentImages.size() != size_t(n) ||
        type.Handles.size() != size_t(n) + 1 || type.ImageCount() > TFigureType::MaxImages)
        return false;
    std::vector<bool> placed(static_cast<size_t>(n) + 1, false);
    placed[0] = true;
    for (int i = 0; i < n; ++i) {
        const TSegmentStruct& seg = type.Segments[static_cast<size_t>(i)];
        if (seg.Kind > skSprite || !SizeIsUsable(seg.Length) || !SizeIsUsable(seg.Thickness) || !std::isfinite(seg.Angle))
            return false;
        if (seg.StartHandle > n || !placed[seg.StartHandle])
            return false;
        if (seg.EndHandle < 1 || seg.EndHandle > n || placed[seg.EndHandle])
            return false;
        placed[seg.EndHandle] = true;
        if (seg.Kind == skSprite && type.SegmentImages[static_cast<size_t>(i)] >= type.ImageCount())
            return false;
    }
    return true;
}

}  // namespace

void TFigureType::SaveToStream(ByteWriter& out) const
{
    // A record that the reader would refuse is not written at all.
    if (!IsWellFormed(*this))
        throw KeltoError(QStringLiteral("this figure type is damaged and cannot be saved"));
    out.U8(SegmentCount);
    for (int i = 0; i < SegmentCount; ++i) {
        const TSegmentStruct& seg = Segments[static_cast<size_t>(i)];
        WriteSegment(out, seg);
        if (seg.Kind == skSprite)
            out.U8(SegmentImages[static_cast<size_t>(i)]);
    }
    // Images go with sprite segments only: that is what readers expect, and what IsSpriteType
    // (the flip byte of figure records) follows.
    if (HasSpriteSegment()) {
        out.U8(static_cast<uint8_t>(ImageCount()));
        for (const auto& image : Images)
            image->SaveToStream(out);
    }
}

void TFigureType::LoadFromStream(ByteReader& in)
{
    // Read into a new type and validate it, so that a damaged record changes nothing. A record
    // without sprite segments gives a type without images.
    TFigureType loaded;
    const int n = in.U8();
    in.Require(n >= 1);
    loaded.SetSegmentCount(n);
    bool hasSprites = false;
    for (int i = 0; i < n; ++i) {
        TSegmentStruct& seg = loaded.Segments[static_cast<size_t>(i)];
        seg = ReadSegment(in);
        if (seg.Kind == skSprite) {
            loaded.SegmentImages[static_cast<size_t>(i)] = in.U8();
            hasSprites = true;
        }
    }
    if (hasSprites) {
        const int m = in.U8();
        in.Require(m >= 1);
        loaded.SetImageCount(m);
        for (const auto& image : loaded.Images)
            image->LoadFromStream(in);
    }
    in.Require(IsWellFormed(loaded));
    loaded.RebuildHandles();

    SegmentCount = loaded.SegmentCount;
    Handles = std::move(loaded.Handles);
    Segments = std::move(loaded.Segments);
    SegmentImages = std::move(loaded.SegmentImages);
    Images = std::move(loaded.Images);
}

const TSectionTable<TFigureType>& FigureTypeSections()
{
    // Each capability that stores more than the version-1 record adds {tag, read, write} here
    // and documents its section's layout beside its code.
    static const TSectionTable<TFigureType> table{StyleSection()};
    return table;
}

QByteArray TFigureType::ToFileData(const TSectionTable<TFigureType>& sections) const
{
    const TSections written = SectionsToWrite(*this, sections, UnknownSections);
    QByteArray content;
    ByteWriter out(content);
    out.U8(written.empty() ? StkVersion : SectionedStkVersion);
    SaveToStream(out);
    WriteSections(out, written);
    QByteArray data;
    CompressStream(content, data, BestCompression);
    return data;
}

QByteArray TFigureType::ToFileData() const { return ToFileData(FigureTypeSections()); }

TFileLayout TFigureType::LoadFromFileData(const QByteArray& data, const TSectionTable<TFigureType>& sections)
{
    if (data.isEmpty())
        throw KeltoError(DamagedMessage());
    // A zlib stream never starts with the byte 1 or 2, so such a file is the uncompressed content.
    QByteArray content;
    const uint8_t first = static_cast<uint8_t>(data[0]);
    if (first == StkVersion || first == SectionedStkVersion)
        content = data;
    else
        DecompressStream(data, 0, content, MaxStkContentSize);
    if (content.isEmpty())
        throw KeltoError(DamagedMessage());
    TFileLayout layout;
    layout.Version = static_cast<uint8_t>(content[0]);
    if (layout.Version != StkVersion && layout.Version != SectionedStkVersion)
        throw KeltoError(IncompatibleMessage());

    // Everything goes into a new type first: a damaged section list changes nothing here.
    TFigureType loaded;
    ByteReader in(content, DamagedMessage(), 1);
    loaded.LoadFromStream(in);
    // Bytes after a version-1 record have always been ignored; in version 2 they are sections.
    if (layout.Version == SectionedStkVersion)
        layout.Sections = ReadSections(in);
    loaded.UnknownSections = ReadKnownSections(layout.Sections, sections, loaded, DamagedMessage());
    *this = std::move(loaded);
    return layout;
}

TFileLayout TFigureType::LoadFromFileData(const QByteArray& data) { return LoadFromFileData(data, FigureTypeSections()); }

void TFigureType::SaveToFile(const QString& path) const { WriteFileAtomically(path, ToFileData()); }

void TFigureType::LoadFromFile(const QString& path) { LoadFromFileData(ReadWholeFile(path, MaxStkFileSize)); }
