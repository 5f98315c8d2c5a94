#pragma once

#include <QString>

#include <optional>
#include <vector>

// The file formats an animation can be exported to, in the order Save Animation offers them
// (after the project file) and `kelto-cli export` documents them. The output's extension
// chooses the format.
enum class TExportFormat { Gif, Bitmaps, Mp4, WebM, Apng, WebP };

struct TExportFormatInfo {
    TExportFormat Format;
    QString Extension;  // without the dot, lower case
    QString Caption;    // the save dialog's file type, "Gif (*.gif)"
};

// Every format, in the order above.
const std::vector<TExportFormatInfo>& ExportFormats();

const TExportFormatInfo& ExportFormatInfo(TExportFormat format);

// The format whose extension `path` ends in (in any letter case), or nothing.
std::optional<TExportFormat> ExportFormatOfPath(const QString& path);
