#pragma once

#include "figure/FigureType.h"
#include "core/Geometry.h"

class QPainter;
class TFigureBuilder;

// Colours of the builder's drawing area ($00BBGGRR).
inline constexpr TColor BuilderDynamicColor = 0x000000;
inline constexpr TColor BuilderStaticColor = 0x808080;
inline constexpr TColor BuilderSelectedColor = 0xFF0000;
inline constexpr TColor BuilderHandleColor = 0x0000FF;
inline constexpr TColor BuilderRootColor = 0x0088FF;  // SelectedRootColor
inline constexpr TColor BuilderBackgroundColor = 0xFFFFFF;

// Paints the whole drawing area of the builder as its state asks: the figure with its fills,
// the selected segment and the outline of the selected fill in blue, unstyled static segments
// in grey, the handles of a fill being picked joined by a line, and the handle markers; or the rubber band of an
// add; or the preview of a duplicate. The builder is not const because a selected segment of
// thickness 0 is drawn at thickness 1 for the moment of drawing, so the selection stays visible.
void PaintBuilderScene(QPainter& canvas, TFigureBuilder& builder);

// A preview segment from a to b: a line for skLine, otherwise the circle whose diameter is
// a-b, filled white like every circle.
void DrawGeneralSegment(QPainter& canvas, TFloatPoint a, TFloatPoint b, TSegmentKind kind, int width, TColor color);
