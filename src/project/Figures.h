#pragma once

#include "figure/Figure.h"
#include "project/Camera.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class ByteReader;
class ByteWriter;
class QPainter;
class TFigureTypeList;

// One frame of the animation: its figures in drawing order (index 0 is drawn first, the last
// index is in front) and the index of its background (0 = plain white, k = background k).
// The list owns its figures; copies are deep. The frame's camera travels with it (copies,
// Next Frame, undo), but the frame record of project files does not hold it: cameras have a
// file section of their own (project/CameraSection.h).
class TFigures {
public:
    static constexpr int MaxCount = 255;

    uint8_t BackgroundIndex = 0;
    std::vector<TFigure> Items;
    TCamera Camera;

    int Count() const { return static_cast<int>(Items.size()); }
    TFigure& operator[](int index) { return Items[static_cast<size_t>(index)]; }
    const TFigure& operator[](int index) const { return Items[static_cast<size_t>(index)]; }
    friend bool operator==(const TFigures&, const TFigures&) = default;

    // Grows by appending new figures (scale 1, black, not flipped, no type yet) or shrinks by
    // dropping the figures from `count` on; figures below `count` stay as they are.
    void SetCount(int count);
    // Background index and a deep copy of every figure.
    void Assign(const TFigures& source);
    // Poses every figure (see TFigure::Pose).
    void Pose(const TFigureTypeList& types);

    // Every figure from back to front, without handle markers, at offset (0, 0).
    void Draw(QPainter& canvas, const TFigureTypeList& types, bool ghost, float zoom) const;

    // The frame record of project files: background index, count, then each figure record.
    // Loading checks every figure against `types` and throws the reader's message on damage.
    void SaveToStream(ByteWriter& out, const TFigureTypeList& types) const;
    void LoadFromStream(ByteReader& in, const TFigureTypeList& types);
    // The same, with what the figure records found out kept for the next ones (see
    // TFigure::TRecordChecks).
    void LoadFromStream(ByteReader& in, const TFigureTypeList& types, TFigure::TRecordChecks& checks);
};
