#pragma once

#include "core/Geometry.h"
#include "project/OnionSkin.h"

#include <QImage>
#include <QRect>
#include <QRegion>

#include <vector>

class TFigure;
class TFigures;
class TFigureTypeList;
class TProject;

// The pixels of the edit canvas: the background with the ghosts of the frames around it
// (`BackBitmap`), one bitmap per figure drawn over its key colour, and the visible canvas
// composed from them. A full redraw composes everything; a partial redraw after a drag step
// redraws only the figures the change can touch.
//
// Figure bitmaps cover the part of a figure's bounds that lies on the canvas, so a figure
// scaled far beyond the canvas costs no more memory than the canvas itself.
//
// A project in smooth lines is drawn at the view's scale (zoom times the screen's pixel ratio):
// the bitmaps then hold Scale() device pixels per canvas pixel, figures are drawn anti-aliased
// straight onto the canvas (a key colour cannot be left out of blended edges), and a partial
// redraw recomposes the changed areas from the background up. A pixel project is always
// drawn at scale 1, as the view enlarges its pixels.
class TEditCanvas {
public:
    static constexpr TColor SelectedRootColor = 0x0088FF;   // orange
    static constexpr TColor CurrentHandleColor = 0x0000FF;  // red
    static constexpr TColor OtherHandleColor = 0xFF0000;    // blue
    static constexpr TColor GreenKeyColor = 0x008000;
    static constexpr TColor RedKeyColor = 0x0000FF;

    explicit TEditCanvas(const TProject& project);

    // Resizes the canvas and the background bitmap, both white.
    void SetSize(int width, int height);
    // The canvas size in canvas pixels (the animation's size), whatever the scale.
    int Width() const { return width; }
    int Height() const { return height; }

    // The scale the view shows the canvas at; smooth projects are drawn at it from the next
    // background rebuild on.
    void SetViewScale(double scale);
    double ViewScale() const { return viewScale; }
    // Device pixels per canvas pixel of Image(): the view scale in smooth lines, otherwise 1.
    double Scale() const { return scale; }
    bool Smooth() const { return smooth; }

    // Width() x Height() times Scale(), rounded.
    const QImage& Image() const { return canvas; }
    const QImage& BackBitmap() const { return backBitmap; }

    // BackBitmap := the background `backgroundIndex` with the ghosts (the onion skin) drawn on
    // it in order, each over the last. Does not touch the visible canvas.
    void RebuildBackground(int backgroundIndex, const std::vector<TGhostLayer>& ghosts);

    // Full redraw: background and ghost, every figure back to front, then every figure's
    // handle marks (the current figure's root orange and its handles red, all others blue).
    void DrawFigures(const TFigures& figures, int currentFigure);

    // Partial redraw after figure `index` changed shape or place; `oldBounds` are its bounds
    // before the change. Gives the same pixels as DrawFigures.
    void ReDrawFigure(const TFigures& figures, int index, const TRect& oldBounds, int currentFigure);
    // The same after part of figure `index` moved (a handle dragged): `oldPart` and `newPart`
    // bound what changed, before and after (TFigure::MovedPartBounds). Figures drawn straight
    // onto the canvas are recomposed there alone; figure bitmaps are redrawn by the bounds.
    void ReDrawFigurePart(const TFigures& figures, int index, const TRect& oldBounds, const TRect& oldPart,
                          const TRect& newPart, int currentFigure);

    // A stored frame drawn straight onto the canvas (playback): background and figures only.
    void DrawFrame(const TFigures& frame);

    // The part of Image() changed since the last call, for repainting; empty when none. A
    // partial redraw adds the pixels it really changed in the figure's erased and new areas
    // (a rectangle around them in each), never the space between the two.
    QRegion TakeChangedRegion();

    // The colour left out when figure bitmaps are drawn onto the canvas.
    static TColor KeyColorFor(const TFigure& figure, const TFigureTypeList& types);

    int FigureBitmapCount() const { return static_cast<int>(figureBitmaps.size()); }

private:
    struct TFigureBitmap {
        QImage Image;
        QPoint Origin;  // canvas position of the bitmap's top-left pixel
        uint32_t KeyPixel = 0;
    };

    QRect CanvasRect() const { return QRect(0, 0, canvas.width(), canvas.height()); }
    // Brings the bitmaps to the size and scale the project's look asks for.
    void MatchLook();
    // Smooth figures, and figures with translucent or filled styles, are drawn straight onto
    // the canvas: blended edges cannot be told from a key colour.
    bool DrawsDirectly(const TFigures& figures) const;
    // The image pixels that show `area` (canvas pixels), with a pixel more for blended edges.
    QRect ScaledArea(const TRect& area) const;
    // Figures from `first` on, then the marks of all, where they reach into `area`.
    void DrawDirectFigures(const TFigures& figures, int currentFigure, const QRegion& area, int first = 0);
    // Makes `underLayer` hold the background with figures 0 to index - 1 drawn (no marks):
    // what the canvas holds, before figure `index` is drawn, in a full redraw.
    void MatchUnderLayer(const TFigures& figures, int index);
    // Recomposes the canvas where `first` and `second` (canvas pixels, either may be empty) lie.
    void ReDrawDirectArea(const TFigures& figures, int index, const TRect& first, const TRect& second,
                          int currentFigure);
    QRect VisiblePart(const TRect& bounds) const;
    void DrawFigureInEditFigureBitmap(const TFigure& figure, int index);
    void PasteFigureBitmap(int index, const QRect& area);
    void RecursiveReDraw(const TFigures& figures, int index);
    void DrawAllHandles(const TFigures& figures, int currentFigure);
    // Copies the background into `area`; the caller notes the area as changed.
    void CopyFromBack(const QRect& area);
    QRect DifferingPart(const QImage& before, const QRect& area) const;
    void NoteChanged(const QRegion& area) { changed += area; }

    const TProject& project;
    int width = 1;
    int height = 1;
    double viewScale = 1;
    double scale = 1;
    bool smooth = false;
    QImage canvas;
    QImage backBitmap;
    std::vector<TFigureBitmap> figureBitmaps;
    // Figures drawn directly and changed one at a time (a drag) are recomposed from this, so the
    // figures behind the changed one are not drawn again at every step. Valid for the figure
    // `underIndex` until the next full redraw, background or size change.
    QImage underLayer;
    int underIndex = -1;
    std::vector<bool> redrawFlags;
    QRegion changed;
};
