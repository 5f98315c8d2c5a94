#include "editor/Thumbnails.h"

#include "figure/ShrinkBitmap.h"
#include "project/FrameDrawing.h"
#include "project/Project.h"

#include <QPainter>

#include <algorithm>

int ThumbWidthFor(const TProject& project)
{
    const int height = std::max(project.AnimationHeight, 1);
    return std::max(static_cast<int>(static_cast<int64_t>(project.AnimationWidth) * ThumbHeight / height), 1);
}

namespace {

QImage Shrunk(const QImage& source, int width, int height, double factor)
{
    QImage result = NewCanvas(width, height);
    if (!source.isNull())
        ShrinkBitmap(source, result, factor);
    return result;
}

}  // namespace

QImage MakeThumbnail(const TProject& project, const TFigures& frame)
{
    if (project.AnimationHeight < ThumbHeight)
        return MakeOversampledThumbnail(project, frame);
    const QImage full = RenderFrame(project, frame, 1.0f);
    const double factor = static_cast<double>(project.AnimationHeight) / ThumbHeight;
    return Shrunk(full, ThumbWidthFor(project), ThumbHeight, factor);
}

QImage MakeOversampledThumbnail(const TProject& project, const TFigures& frame)
{
    const int width = ThumbWidthFor(project);
    QImage work = NewCanvas(ThumbOversample * width, ThumbOversample * ThumbHeight);
    {
        QPainter painter(&work);
        const float zoom = static_cast<float>(ThumbOversample * ThumbHeight) /
                           static_cast<float>(std::max(project.AnimationHeight, 1));
        DrawFrame(painter, project, frame, zoom);
    }
    return Shrunk(work, width, ThumbHeight, ThumbOversample);
}
