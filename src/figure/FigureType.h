#pragma once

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

    TFigureType() = default;
    TFigureType(const TFigureType&) = delete;
    TFigureType& operator=(const TFigureType&) = delete;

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
    // validates it and only then replaces this one, so a damaged record changes nothing.
    void SaveToStream(ByteWriter& out) const;
    void LoadFromStream(ByteReader& in);
    void SaveToFile(const QString& path) const;
    void LoadFromFile(const QString& path);
    // The bytes of a ".stk" file, as SaveToFile writes them and LoadFromFile reads them.
    QByteArray ToFileData() const;
    void LoadFromFileData(const QByteArray& data);
};
