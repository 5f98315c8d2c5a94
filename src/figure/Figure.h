#pragma once

#include "core/Geometry.h"
#include "figure/PoseArray.h"

#include <cstdint>
#include <vector>

class ByteReader;
class ByteWriter;
class TAngleCache;
class QPainter;
class TFigureType;
class TFigureTypeList;

// One posed instance of a figure type in a frame. The figure names its type by its slot in the
// figure type list, which every operation is given: the type must keep its segment count for
// as long as the figure uses it.
class TFigure {
public:
    // The built-in Stickman's handles and segments fit inside the figure (see TPoseArray).
    static constexpr size_t InlineHandles = 11;
    static constexpr size_t InlineSegments = InlineHandles - 1;

    float Scale = 1.0f;
    TRect Bounds;
    TColor Color = 0;
    uint8_t TypeIndex = 0;
    bool Flipped = false;
    TPoseArray<TFloatPoint, InlineHandles> Points;  // one per handle; Points[0] is the root
    TPoseArray<double, InlineSegments> Angles;      // absolute direction of each segment

    // HandleAt results besides segment indices.
    static constexpr int NoHandle = -2;
    static constexpr int RootHandle = -1;

    friend bool operator==(const TFigure&, const TFigure&) = default;

    void Assign(const TFigure& source);
    void SetFigureType(const TFigureTypeList& types, uint8_t index);
    void PlaceRoot(const TFigureTypeList& types, TFloatPoint root);
    void SetScale(const TFigureTypeList& types, float scale);
    void RotateSegment(const TFigureTypeList& types, int index, double delta);
    void MoveBy(TFloatPoint delta);
    void Flip(const TFigureTypeList& types);
    void CalculateBounds(const TFigureTypeList& types);
    int HandleAt(const TFigureTypeList& types, TPoint p) const;

    // The two drag rules of the editors: an end handle turns its segment towards the pointer,
    // the root moves the whole figure by the pointer's movement.
    void DragSegmentEnd(const TFigureTypeList& types, int index, TFloatPoint pointer);

    // Recomputes every handle below the root from the angles, in segment order.
    void ForwardPass(const TFigureType& type);
    // The same, with the cosines and sines looked up in `angles` (the same values, faster when
    // many figures share angles, as the frames of an animation do).
    void ForwardPass(const TFigureType& type, TAngleCache& angles);

    // Drawing onto a canvas whose brush is solid white (FigureDrawing.cpp). For lines and
    // circles the offset is added before the zoom, for sprites after it.
    void Draw(QPainter& canvas, const TFigureTypeList& types, bool ghost, TPoint offset, float zoom) const;
    void DrawSegment(QPainter& canvas, const TFigureTypeList& types, int index, TPoint offset, bool ghost,
                     float zoom) const;
    void DrawHandles(QPainter& canvas, const TFigureTypeList& types, TColor handleColor, TColor rootColor) const;

    // The figure record of project files (FigureRecord.cpp). Loading ends with the forward pass
    // from the stored root and CalculateBounds.
    void SaveToStream(ByteWriter& out, const TFigureTypeList& types) const;
    void LoadFromStream(ByteReader& in, const TFigureTypeList& types);
    void LoadFromStream(ByteReader& in, const TFigureTypeList& types, TAngleCache& angles);

private:
    void LoadPose(ByteReader& in, const TFigureTypeList& types, TAngleCache* angles);
    void TurnRecursively(const TFigureType& type, int index, double delta);
};
