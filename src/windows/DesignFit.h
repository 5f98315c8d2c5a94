#pragma once

class QWidget;

// The windows are laid out at the pixel places of their design, which assume a small 8-point
// font. With a larger font (the desktop's choice, another typeface, large-text settings) a
// caption would be cut off. FitDesignToText measures every caption of `root`'s controls with
// their font metrics and, when one does not fit, scales the whole design (places and sizes of
// every control, and `root`'s own fixed size when it has one) by the one factor that makes
// all of them fit. Scaling all alike keeps the arrangement and leaves no overlap. The content
// of scroll areas (canvas, thumbnails) keeps its pixel size. Returns the factor, 1 when the
// design already fits.
double FitDesignToText(QWidget* root);

// How much wider and taller `widget` must be to show its caption whole (1 when it fits).
double TextOverflow(const QWidget* widget);
