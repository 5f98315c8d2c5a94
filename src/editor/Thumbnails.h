#pragma once

#include <QImage>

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
