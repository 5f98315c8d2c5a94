#include "project/Camera.h"

#include "core/ByteStream.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

bool Within(double value, double low, double high) { return std::isfinite(value) && value >= low && value <= high; }

double Held(double value, double low, double high, double fallback)
{
    if (std::isnan(value))
        return fallback;
    return value < low ? low : value > high ? high : value;
}

bool Inside(int64_t x, int64_t y, int width, int height)
{
    const int64_t column = x >> 32;
    const int64_t row = y >> 32;
    return column >= 0 && row >= 0 && column < width && row < height;
}

// How many of the next `most` samples from (x, y) on lie on the canvas, a sample at (x, y)
// being on it: the steps are constant, so the run ends where the first axis leaves its range.
int InsideRun(int64_t x, int64_t y, int64_t stepX, int64_t stepY, int width, int height, int most)
{
    const auto stepsWithin = [](int64_t position, int64_t step, int size) -> int64_t {
        if (step == 0)
            return INT64_MAX;
        // The last k with position + k * step inside [0, size << 32).
        const int64_t room = step > 0 ? (int64_t(size) << 32) - 1 - position : -position;
        return room / step;
    };
    const int64_t run = std::min({stepsWithin(x, stepX, width), stepsWithin(y, stepY, height), int64_t(most) - 1}) + 1;
    // Guards against rounding at the very edge: the last sample of the run is checked too.
    int count = static_cast<int>(std::max<int64_t>(run, 0));
    while (count > 0 && !Inside(x + (count - 1) * stepX, y + (count - 1) * stepY, width, height))
        --count;
    return count;
}

}  // namespace

bool TCamera::Valid() const
{
    return Within(X, -MaxOffset, MaxOffset) && Within(Y, -MaxOffset, MaxOffset) && Within(Zoom, MinZoom, MaxZoom) &&
           Within(Turn, -180.0, 180.0) && Turn != -180.0;
}

TCamera TCamera::Limited() const
{
    TCamera limited;
    limited.X = Held(X, -MaxOffset, MaxOffset, 0);
    limited.Y = Held(Y, -MaxOffset, MaxOffset, 0);
    limited.Zoom = Held(Zoom, MinZoom, MaxZoom, 1);
    limited.Turn = std::isfinite(Turn) ? NormalizedTurn(Turn) : 0;
    return limited;
}

void TCamera::Save(ByteWriter& out) const
{
    out.F64(X);
    out.F64(Y);
    out.F64(Zoom);
    out.F64(Turn);
}

TCamera TCamera::Load(ByteReader& in)
{
    TCamera camera;
    camera.X = in.F64();
    camera.Y = in.F64();
    camera.Zoom = in.F64();
    camera.Turn = in.F64();
    in.Require(camera.Valid());
    return camera;
}

double NormalizedTurn(double degrees)
{
    if (degrees > -180.0 && degrees <= 180.0)
        return degrees;  // kept exactly as given
    double turn = std::fmod(degrees, 360.0);  // in (-360, 360)
    if (turn > 180.0)
        turn -= 360.0;
    else if (turn <= -180.0)
        turn += 360.0;
    return turn;
}

TCamera InBetweenCamera(const TCamera& a, const TCamera& b, double s)
{
    TCamera camera;
    camera.X = a.X + s * (b.X - a.X);
    camera.Y = a.Y + s * (b.Y - a.Y);
    camera.Zoom = a.Zoom == b.Zoom ? a.Zoom : a.Zoom * std::pow(b.Zoom / a.Zoom, s);
    camera.Turn = NormalizedTurn(a.Turn + s * NormalizedTurn(b.Turn - a.Turn));
    return camera.Limited();
}

QPointF CameraCenter(const TCamera& camera, int width, int height)
{
    return QPointF(width / 2.0 + camera.X, height / 2.0 + camera.Y);
}

QPolygonF CameraFrame(const TCamera& camera, int width, int height)
{
    const QPointF centre = CameraCenter(camera, width, height);
    const double c = std::cos(Radians(camera.Turn));
    const double s = std::sin(Radians(camera.Turn));
    const double halfWidth = width / 2.0 / camera.Zoom;
    const double halfHeight = height / 2.0 / camera.Zoom;
    QPolygonF corners;
    for (const QPointF corner : {QPointF(-halfWidth, -halfHeight), QPointF(halfWidth, -halfHeight),
                                 QPointF(halfWidth, halfHeight), QPointF(-halfWidth, halfHeight)})
        corners << centre + QPointF(c * corner.x() - s * corner.y(), s * corner.x() + c * corner.y());
    return corners;
}

QTransform CameraTransform(const TCamera& camera, int width, int height, double scaleX, double scaleY)
{
    // picture = scale * (canvas centre + zoom * turned back (p - camera centre))
    const QPointF centre = CameraCenter(camera, width, height);
    const double c = std::cos(Radians(camera.Turn)) * camera.Zoom;
    const double s = std::sin(Radians(camera.Turn)) * camera.Zoom;
    return QTransform(scaleX * c, -scaleY * s, scaleX * s, scaleY * c,
                      scaleX * (width / 2.0 - (c * centre.x() + s * centre.y())),
                      scaleY * (height / 2.0 - (-s * centre.x() + c * centre.y())));
}

void ViewThroughCamera(const QImage& drawn, const TCamera& camera, int width, int height, QImage& view)
{
    const int outWidth = drawn.width();
    const int outHeight = drawn.height();
    if (view.size() != drawn.size() || view.format() != QImage::Format_RGB32)
        view = QImage(outWidth, outHeight, QImage::Format_RGB32);
    if (view.isNull() || outWidth == 0 || outHeight == 0)
        return;
    const QImage source = drawn.format() == QImage::Format_RGB32 ? drawn : drawn.convertToFormat(QImage::Format_RGB32);
    const double scaleX = double(outWidth) / width;
    const double scaleY = double(outHeight) / height;
    const QPointF centre = CameraCenter(camera, width, height);
    const double c = std::cos(Radians(camera.Turn)) / camera.Zoom;
    const double s = std::sin(Radians(camera.Turn)) / camera.Zoom;
    // The source position of the centre of view pixel (i, j) is affine in i: each row starts
    // from its first pixel and steps by a fixed amount per column.
    const double stepXPerColumn = c;
    const double stepYPerColumn = s * scaleY / scaleX;
    // Positions in 32.32 fixed point: a shift floors them (negative ones too), and the steps
    // add up without the drift of repeated floating-point sums over a row.
    const auto fixed = [](double value) { return static_cast<int64_t>(std::llround(value * 4294967296.0)); };
    const int64_t stepX = fixed(stepXPerColumn);
    const int64_t stepY = fixed(stepYPerColumn);
    const uchar* bits = source.constBits();
    const qsizetype stride = source.bytesPerLine();
    const QRgb white = qRgb(255, 255, 255);
    for (int j = 0; j < outHeight; ++j) {
        const double v = (j + 0.5) / scaleY - height / 2.0;
        const double u = 0.5 / scaleX - width / 2.0;
        int64_t x = fixed(scaleX * (centre.x() + c * u - s * v));
        int64_t y = fixed(scaleY * (centre.y() + s * u + c * v));
        auto* out = reinterpret_cast<QRgb*>(view.scanLine(j));
        int i = 0;
        // White up to the first sample on the canvas, the canvas without checks while the
        // samples stay on it, then checked pixels to the end of the row (white past the canvas).
        for (; i < outWidth && !Inside(x, y, outWidth, outHeight); ++i, x += stepX, y += stepY)
            out[i] = white;
        const int inside = i + InsideRun(x, y, stepX, stepY, outWidth, outHeight, outWidth - i);
        for (; i < inside; ++i, x += stepX, y += stepY)
            out[i] = reinterpret_cast<const QRgb*>(bits + (y >> 32) * stride)[x >> 32];
        for (; i < outWidth; ++i, x += stepX, y += stepY)
            out[i] = Inside(x, y, outWidth, outHeight)
                         ? reinterpret_cast<const QRgb*>(bits + (y >> 32) * stride)[x >> 32]
                         : white;
    }
}

const QImage& TCameraView::Of(const QImage& drawn, const TCamera& camera, int width, int height)
{
    if (camera.IsDefault())
        return drawn;
    ViewThroughCamera(drawn, camera, width, height, view);
    return view;
}
