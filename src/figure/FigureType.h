#pragma once

#include "core/Sections.h"
#include "figure/FigureStyle.h"
#include "figure/ImageArray.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

enum TSegmentKind : uint8_t { skLine = 0, skCircle = 1, skSprite = 2 };

// One handle (joint) of a figure type. Handle 0 is the root.
struct TVertexStruct {
    uint8_t ChildCount = 0;
    std::vector<uint8_t> Children;  // segments that start here, ascending
    int16_t ParentSegment = 0;      // segment that ends here; -1 for the root
};

// One segment; the field order and sizes are those of the 24-byte file record.
struct TSegmentStruct {
    uint8_t StartHandle = 0;
    uint8_t EndHandle = 0;
    float Length = 0;
    double Angle = 0;
    float Thickness = 0;
    TSegmentKind Kind = skLine;
    uint8_t Static = 0;
};

// The skeleton from which figures are posed: a tree of handles joined by segments, in tree
// order (every segment starts at the root or at the end of an earlier segment).
class ByteReader;
class ByteWriter;

class TFigureType {
public:
    static constexpr int MaxSegments = 255;
    static constexpr int MaxImages = 255;

    uint8_t SegmentCount = 0;
    std::vector<TVertexStruct> Handles{TVertexStruct{}};
    std::vector<TSegmentStruct> Segments;
    std::vector<uint8_t> SegmentImages;
    std::vector<std::unique_ptr<TImageArray>> Images;
    // Segment colours, opacities, circle insides and fills; none for an unstyled type.
    TFigureStyles Styles;
    // Sections of the ".stk" file this type came from that this version does not know, in file
    // order; saving writes them back unchanged, so a newer file loses nothing here.
    TSections UnknownSections;

    TFigureType() = default;
    TFigureType(const TFigureType&) = delete;
    TFigureType& operator=(const TFigureType&) = delete;
    TFigureType(TFigureType&&) = default;
    TFigureType& operator=(TFigureType&&) = default;

    int HandleCount() const { return SegmentCount + 1; }
    int ImageCount() const { return static_cast<int>(Images.size()); }
    bool HasSpriteSegment() const
    {
        for (const TSegmentStruct& seg : Segments)
            if (seg.Kind == skSprite)
                return true;
        return false;
    }
    // Sprite types carry their images in the type record and a flip byte in every figure
    // record. The type record stores images only when a sprite segment uses them, so a type
    // whose sprite segments are all gone counts as a stick type: writing and reading back then
    // agree on it.
    bool IsSpriteType() const { return !Images.empty() && HasSpriteSegment(); }

    void SetSegmentCount(int count);
    void SetImageCount(int count);
    void RebuildHandles();
    void AddSegment(uint8_t startHandle, TSegmentKind kind, float length, float thickness, double angle,
                    bool isStatic, uint8_t imageIndex);
    bool DeleteSegment(int index);
    void Assign(const TFigureType& source);

    // The type record and the ".stk" file (FigureTypeFile.cpp). Loading reads into a new type,
    // validates it and only then replaces this one, so a damaged record or section list
    // changes nothing. A file is version 1 (the record) unless the type needs sections: then
    // version 2, the record followed by the sections (core/Sections.h). `sections` is the
    // table of known sections, FigureTypeSections() but in tests.
    void SaveToStream(ByteWriter& out) const;
    void LoadFromStream(ByteReader& in);
    void SaveToFile(const QString& path) const;
    void LoadFromFile(const QString& path);
    // The bytes of a ".stk" file, as SaveToFile writes them and LoadFromFile reads them. Loading
    // returns the file's version and sections.
    QByteArray ToFileData(const TSectionTable<TFigureType>& sections) const;
    QByteArray ToFileData() const;
    TFileLayout LoadFromFileData(const QByteArray& data, const TSectionTable<TFigureType>& sections);
    TFileLayout LoadFromFileData(const QByteArray& data);
};

// Figure type files: version 1 holds the type record alone, version 2 adds sections.
inline constexpr int StkVersion = 1;
inline constexpr int SectionedStkVersion = 2;

// The sections of ".stk" files this version of Kelto knows: the one place where a capability
// that stores more in a figure type file registers its tag with its read and write functions.
const TSectionTable<TFigureType>& FigureTypeSections();
