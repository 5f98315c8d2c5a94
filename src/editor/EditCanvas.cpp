#include "editor/EditCanvas.h"

#include "editor/ColorConversion.h"
#include "figure/FigureDrawing.h"
#include "figure/Figure.h"
#include "figure/FigureTypeList.h"
#include "project/FrameDrawing.h"
#include "project/Project.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

QRect ToQRect(const TRect& r)
{
    if (r.Right <= r.Left || r.Bottom <= r.Top)
        return QRect();
    return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
}

// How far a handle mark may reach past the figure's bounds: the root mark is at least 4 pixels
// wide while a tiny figure's bounds may allow less around its root (with a static segment there).
constexpr int MarkMargin = 4;

// Copies `area` of `from` into the same place of `to`, an image of the same size and format.
void CopyRows(const QImage& from, QImage& to, const QRect& area)
{
    const QRect part = area.intersected(to.rect());
    if (part.isEmpty())
        return;
    const size_t bytes = static_cast<size_t>(part.width()) * 4;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        const auto* src = reinterpret_cast<const uint32_t*>(from.constScanLine(y)) + part.left();
        auto* dst = reinterpret_cast<uint32_t*>(to.scanLine(y)) + part.left();
        std::memcpy(dst, src, bytes);
    }
}

TRect Inflated(const TRect& r, int margin)
{
    return TRect{r.Left - margin, r.Top - margin, r.Right + margin, r.Bottom + margin};
}

// A painter set up as every figure drawing expects: no antialiasing, a solid white brush.
void PreparePainter(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(QColor(255, 255, 255));
}

}  // namespace

TEditCanvas::TEditCanvas(const TProject& project) : project(project)
{
    SetSize(project.AnimationWidth, project.AnimationHeight);
}

void TEditCanvas::SetSize(int newWidth, int newHeight)
{
    width = std::max(newWidth, 1);
    height = std::max(newHeight, 1);
    smooth = project.SmoothLines;
    scale = smooth ? viewScale : 1.0;
    const QSize size(std::max(RoundForDrawing(width * scale), 1), std::max(RoundForDrawing(height * scale), 1));
    if (canvas.size() != size) {
        canvas = QImage(size, QImage::Format_RGB32);
        backBitmap = QImage(size, QImage::Format_RGB32);
        figureBitmaps.clear();
    }
    canvas.fill(QColor(255, 255, 255));
    backBitmap.fill(QColor(255, 255, 255));
    underIndex = -1;
    NoteChanged(CanvasRect());
}

void TEditCanvas::SetViewScale(double value)
{
    if (value > 0 && std::isfinite(value))
        viewScale = value;
}

void TEditCanvas::MatchLook()
{
    if (smooth != project.SmoothLines || scale != (project.SmoothLines ? viewScale : 1.0))
        SetSize(width, height);
}

bool TEditCanvas::DrawsDirectly(const TFigures& figures) const
{
    if (smooth)
        return true;
    for (const TFigure& figure : figures.Items)
        if (project.FigureTypes.Type(figure.TypeIndex).Styles.IsStyled())
            return true;
    return false;
}

QRect TEditCanvas::ScaledArea(const TRect& area) const
{
    if (area.Right <= area.Left || area.Bottom <= area.Top)
        return QRect();
    const QRect scaled(QPoint(static_cast<int>(std::floor(area.Left * scale)) - 1,
                              static_cast<int>(std::floor(area.Top * scale)) - 1),
                       QPoint(static_cast<int>(std::ceil(area.Right * scale)) + 1,
                              static_cast<int>(std::ceil(area.Bottom * scale)) + 1));
    return scaled.intersected(CanvasRect());
}

TColor TEditCanvas::KeyColorFor(const TFigure& figure, const TFigureTypeList& types)
{
    const TFigureType& type = types.Type(figure.TypeIndex);
    if (type.IsSpriteType())
        return type.Images.front()->TransparentColor;
    return figure.Color == GreenKeyColor ? RedKeyColor : GreenKeyColor;
}

void TEditCanvas::RebuildBackground(int backgroundIndex, const std::vector<TGhostLayer>& ghosts)
{
    if (backgroundIndex < 0 || backgroundIndex >= project.BackgroundCount())
        backgroundIndex = 0;
    MatchLook();
    underIndex = -1;
    if (smooth) {
        {
            QPainter painter(&backBitmap);
            TFigures empty;
            empty.BackgroundIndex = static_cast<uint8_t>(backgroundIndex);
            ::DrawFrame(painter, project, empty, TFrameLook{true, scale});
        }
        for (const TGhostLayer& ghost : ghosts)
            DrawSmoothGhostLayer(backBitmap, project, ghost, scale);
        return;
    }
    {
        QPainter painter(&backBitmap);
        PreparePainter(painter);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        DrawBackground(painter, project, backgroundIndex);
    }
    for (const TGhostLayer& ghost : ghosts)
        DrawGhostLayer(backBitmap, project, ghost);
}

QRect TEditCanvas::VisiblePart(const TRect& bounds) const { return ToQRect(bounds).intersected(CanvasRect()); }

void TEditCanvas::CopyFromBack(const QRect& area) { CopyRows(backBitmap, canvas, area); }

void TEditCanvas::DrawFigureInEditFigureBitmap(const TFigure& figure, int index)
{
    TFigureBitmap& bitmap = figureBitmaps[static_cast<size_t>(index)];
    const QRect part = VisiblePart(figure.Bounds());
    bitmap.Origin = part.topLeft();
    bitmap.KeyPixel = PixelFromTColor(KeyColorFor(figure, project.FigureTypes));
    if (part.isEmpty()) {
        bitmap.Image = QImage();
        return;
    }
    if (bitmap.Image.size() != part.size())
        bitmap.Image = QImage(part.size(), QImage::Format_RGB32);
    bitmap.Image.fill(bitmap.KeyPixel);
    QPainter painter(&bitmap.Image);
    PreparePainter(painter);
    figure.Draw(painter, project.FigureTypes, false, TPoint{-part.left(), -part.top()}, 1.0f);
}

// Copies the part of figure bitmap `index` that lies in `area` onto the canvas, leaving out
// its key colour. The caller notes the area as changed.
void TEditCanvas::PasteFigureBitmap(int index, const QRect& area)
{
    const TFigureBitmap& bitmap = figureBitmaps[static_cast<size_t>(index)];
    if (bitmap.Image.isNull())
        return;
    const QRect target = QRect(bitmap.Origin, bitmap.Image.size()).intersected(area).intersected(CanvasRect());
    if (target.isEmpty())
        return;
    const uint32_t key = bitmap.KeyPixel;
    const int sx = target.left() - bitmap.Origin.x();
    const int sy = target.top() - bitmap.Origin.y();
    const int width = target.width();
    for (int row = 0; row < target.height(); ++row) {
        const auto* src = reinterpret_cast<const uint32_t*>(bitmap.Image.constScanLine(sy + row)) + sx;
        auto* dst = reinterpret_cast<uint32_t*>(canvas.scanLine(target.top() + row)) + target.left();
        // Branch-free select, so the compiler can do several pixels at once.
        for (int x = 0; x < width; ++x) {
            const uint32_t keep = 0u - static_cast<uint32_t>(src[x] == key);
            dst[x] = (dst[x] & keep) | (src[x] & ~keep);
        }
    }
}

void TEditCanvas::DrawAllHandles(const TFigures& figures, int currentFigure)
{
    QPainter painter(&canvas);
    PreparePainter(painter);
    for (int i = 0; i < figures.Count(); ++i) {
        const TFigure& figure = figures[i];
        if (i == currentFigure)
            figure.DrawHandles(painter, project.FigureTypes, CurrentHandleColor, SelectedRootColor);
        else
            figure.DrawHandles(painter, project.FigureTypes, OtherHandleColor, OtherHandleColor);
    }
}

void TEditCanvas::DrawDirectFigures(const TFigures& figures, int currentFigure, const QRegion& area, int first)
{
    // Only the figures that reach into the area are drawn (their marks may reach a little past
    // their bounds); the clip keeps their other parts from touching what is up to date.
    const QRect reach = area.boundingRect();
    std::vector<bool> touches(static_cast<size_t>(figures.Count()));
    for (int i = 0; i < figures.Count(); ++i)
        touches[static_cast<size_t>(i)] = ScaledArea(Inflated(figures[i].Bounds(), MarkMargin)).intersects(reach);
    QPainter painter(&canvas);
    PreparePainter(painter);
    painter.setClipRegion(area);
    for (int i = first; i < figures.Count(); ++i) {
        if (!touches[static_cast<size_t>(i)])
            continue;
        if (smooth)
            figures[i].DrawSmooth(painter, project.FigureTypes, false, scale);
        else
            figures[i].Draw(painter, project.FigureTypes, false, TPoint{0, 0}, 1.0f);
    }
    for (int i = 0; i < figures.Count(); ++i) {
        if (!touches[static_cast<size_t>(i)])
            continue;
        const bool current = i == currentFigure;
        const TColor handles = current ? CurrentHandleColor : OtherHandleColor;
        const TColor root = current ? SelectedRootColor : OtherHandleColor;
        if (smooth)
            figures[i].DrawHandlesSmooth(painter, project.FigureTypes, handles, root, scale);
        else
            figures[i].DrawHandles(painter, project.FigureTypes, handles, root);
    }
}

void TEditCanvas::MatchUnderLayer(const TFigures& figures, int index)
{
    if (underIndex == index && underLayer.size() == backBitmap.size())
        return;
    underLayer = backBitmap.copy();
    QPainter painter(&underLayer);
    PreparePainter(painter);
    for (int i = 0; i < index; ++i) {
        if (smooth)
            figures[i].DrawSmooth(painter, project.FigureTypes, false, scale);
        else
            figures[i].Draw(painter, project.FigureTypes, false, TPoint{0, 0}, 1.0f);
    }
    underIndex = index;
}

void TEditCanvas::ReDrawDirectArea(const TFigures& figures, int index, const TRect& first, const TRect& second,
                                   int currentFigure)
{
    const auto area = [this](const TRect& r) {
        return r.Right > r.Left && r.Bottom > r.Top ? QRegion(ScaledArea(Inflated(r, MarkMargin))) : QRegion();
    };
    const QRegion areas = area(first).united(area(second));
    MatchUnderLayer(figures, index);
    std::vector<QImage> before;
    for (const QRect& area : areas) {
        before.push_back(canvas.copy(area));
        CopyRows(underLayer, canvas, area);
    }
    DrawDirectFigures(figures, currentFigure, areas, index);
    size_t i = 0;
    for (const QRect& area : areas)
        NoteChanged(DifferingPart(before[i++], area));
}

void TEditCanvas::DrawFigures(const TFigures& figures, int currentFigure)
{
    underIndex = -1;
    CopyFromBack(CanvasRect());
    NoteChanged(CanvasRect());
    if (figures.Count() == 0)
        return;
    if (DrawsDirectly(figures)) {
        figureBitmaps.clear();
        DrawDirectFigures(figures, currentFigure, QRegion(CanvasRect()));
        return;
    }
    figureBitmaps.resize(static_cast<size_t>(figures.Count()));
    for (int i = 0; i < figures.Count(); ++i) {
        DrawFigureInEditFigureBitmap(figures[i], i);
        PasteFigureBitmap(i, CanvasRect());
    }
    DrawAllHandles(figures, currentFigure);
}

void TEditCanvas::RecursiveReDraw(const TFigures& figures, int index)
{
    for (int i = index + 1; i < figures.Count(); ++i) {
        if (!redrawFlags[static_cast<size_t>(i)] && RectsOverlap(figures[i].Bounds(), figures[index].Bounds())) {
            redrawFlags[static_cast<size_t>(i)] = true;
            RecursiveReDraw(figures, i);
        }
    }
}

void TEditCanvas::ReDrawFigure(const TFigures& figures, int index, const TRect& oldBounds, int currentFigure)
{
    // The figure bitmaps follow the list only through DrawFigures; if the list changed length
    // since, a full redraw is the safe answer.
    if (DrawsDirectly(figures) && index >= 0 && index < figures.Count()) {
        ReDrawDirectArea(figures, index, oldBounds, figures[index].Bounds(), currentFigure);
        return;
    }
    if (index < 0 || index >= figures.Count() || figureBitmaps.size() != static_cast<size_t>(figures.Count())) {
        DrawFigures(figures, currentFigure);
        return;
    }
    // A root mark can reach a little past the bounds, so the erased and redrawn areas are
    // widened by the mark margin; otherwise remnants of old marks could stay on the canvas.
    const TRect oldArea = Inflated(oldBounds, MarkMargin);
    const TRect newArea = Inflated(figures[index].Bounds(), MarkMargin);
    // Only the erased area and the figure's new area can change. They mostly overlap during a
    // drag, so their union is taken as separate rectangles: no pixel is pasted twice.
    const QRegion areas = QRegion(ToQRect(oldArea)).united(ToQRect(newArea)).intersected(CanvasRect());
    // Their pixels as they are, to find what the step really changed.
    std::vector<QImage> before;
    for (const QRect& area : areas)
        before.push_back(canvas.copy(area));

    CopyFromBack(ToQRect(oldArea));
    redrawFlags.assign(static_cast<size_t>(figures.Count()), false);
    redrawFlags[static_cast<size_t>(index)] = true;
    DrawFigureInEditFigureBitmap(figures[index], index);
    for (int j = 0; j < figures.Count(); ++j) {
        if (j == index)
            continue;
        if (RectsOverlap(figures[j].Bounds(), oldArea) || RectsOverlap(figures[j].Bounds(), newArea)) {
            redrawFlags[static_cast<size_t>(j)] = true;
            RecursiveReDraw(figures, j);
        }
    }
    // Every figure that reaches into the areas is marked, so pasting the marked figures there,
    // back to front, recomposes those areas exactly; outside them the canvas already shows the
    // right pixels.
    for (const QRect& area : areas) {
        for (int j = 0; j < figures.Count(); ++j)
            if (redrawFlags[static_cast<size_t>(j)])
                PasteFigureBitmap(j, area);
    }
    // Marks lie on top of everything; drawing all of them again in order changes no pixel
    // outside the recomposed areas and restores them inside.
    DrawAllHandles(figures, currentFigure);

    // A dragged hand changes a small part of its figure's area: only that part is reported, so
    // the view repaints (and enlarges) no more than it must.
    size_t i = 0;
    for (const QRect& area : areas)
        NoteChanged(DifferingPart(before[i++], area));
}

void TEditCanvas::ReDrawFigurePart(const TFigures& figures, int index, const TRect& oldBounds, const TRect& oldPart,
                                   const TRect& newPart, int currentFigure)
{
    if (DrawsDirectly(figures) && index >= 0 && index < figures.Count())
        ReDrawDirectArea(figures, index, oldPart, newPart, currentFigure);
    else
        ReDrawFigure(figures, index, oldBounds, currentFigure);
}

// The smallest rectangle of `area` in which the canvas differs from `before`, the pixels
// `area` held earlier; empty when none differs. Whole rows, and the parts of a row outside the
// columns found so far, are compared at once; a pixel at a time only where they differ.
QRect TEditCanvas::DifferingPart(const QImage& before, const QRect& area) const
{
    const int width = area.width();
    int left = width;
    int right = -1;
    int top = -1;
    int bottom = -1;
    const auto differ = [](const uint32_t* a, const uint32_t* b, int count) {
        return count > 0 && std::memcmp(a, b, static_cast<size_t>(count) * sizeof(uint32_t)) != 0;
    };
    for (int row = 0; row < area.height(); ++row) {
        const auto* old = reinterpret_cast<const uint32_t*>(before.constScanLine(row));
        const auto* now = reinterpret_cast<const uint32_t*>(canvas.constScanLine(area.top() + row)) + area.left();
        if (!differ(old, now, width))
            continue;
        if (top < 0)
            top = row;
        bottom = row;
        if (differ(old, now, left)) {
            left = 0;
            while (old[left] == now[left])
                ++left;
        }
        if (differ(old + right + 1, now + right + 1, width - 1 - right)) {
            right = width - 1;
            while (old[right] == now[right])
                --right;
        }
    }
    if (top < 0)
        return QRect();
    return QRect(QPoint(area.left() + left, area.top() + top), QPoint(area.left() + right, area.top() + bottom));
}

void TEditCanvas::DrawFrame(const TFigures& frame)
{
    MatchLook();
    QPainter painter(&canvas);
    PreparePainter(painter);
    ::DrawFrame(painter, project, frame, TFrameLook{smooth, scale});
    NoteChanged(CanvasRect());
}

QRegion TEditCanvas::TakeChangedRegion()
{
    QRegion result;
    result.swap(changed);
    return result;
}
