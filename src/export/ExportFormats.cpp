/*
 * Keeps one fixed table of export formats, built once on first use, and looks entries up by format
 * or by a path's extension.
 */
#include "export/ExportFormats.h"

#include <algorithm>

const std::vector<TExportFormatInfo>& ExportFormats()
{
    static const std::vector<TExportFormatInfo> formats{
        {TExportFormat::Gif, QStringLiteral("gif"), QStringLiteral("Gif (*.gif)")},
        {TExportFormat::Bitmaps, QStringLiteral("bmp"), QStringLiteral("Bitmap (*.bmp)")},
        {TExportFormat::Mp4, QStringLiteral("mp4"), QStringLiteral("MP4 video (*.mp4)")},
        {TExportFormat::WebM, QStringLiteral("webm"), QStringLiteral("WebM video (*.webm)")},
        {TExportFormat::Apng, QStringLiteral("png"), QStringLiteral("Animated PNG (*.png)")},
        {TExportFormat::WebP, QStringLiteral("webp"), QStringLiteral("Animated WebP (*.webp)")},
    };
    return formats;
}

const TExportFormatInfo& ExportFormatInfo(TExportFormat format)
{
    const auto& formats = ExportFormats();
    // Every TExportFormat value has an entry, so the search always finds one.
    return *std::find_if(formats.begin(), formats.end(), [&](const TExportFormatInfo& f) { return f.Format == format; });
}

std::optional<TExportFormat> ExportFormatOfPath(const QString& path)
{
    // Example: "walk.GIF" ends in ".gif" when case is ignored, so it maps to Gif. A path whose
    // extension has no entry yields nothing.
    for (const TExportFormatInfo& info : ExportFormats())
        if (path.endsWith(QLatin1Char('.') + info.Extension, Qt::CaseInsensitive))
            return info.Format;
    return std::nullopt;
}
