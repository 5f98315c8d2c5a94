#pragma once

#include "export/Export.h"
#include "export/ExportFormats.h"

#include <QString>

#include <optional>

class TInteraction;
class TProject;

// "Save Animation": one save dialog whose file type chooses between the project file, an
// animated GIF (through the "Gif Options" dialog), one BMP file per stored frame, MP4 and
// WebM video, animated PNG and animated WebP (each through its options dialog). A typed name
// that ends in the extension of an offered type chooses that type instead: "walk.gif" with
// the project type selected writes a GIF.

// The project file, then every export format in the table's order.
QString SaveAnimationFilterText();
inline const QString SaveAnimationFilter = SaveAnimationFilterText();

// What the user chose: the export format (nothing for the project file) and the chosen name
// without its extension.
struct TSaveTarget {
    std::optional<TExportFormat> Format;
    QString Name;
};

// The checks and questions before anything is written: no stored frame (the message), the
// save dialog, and the replace question when the chosen file exists. Nothing when the
// command stops there.
std::optional<TSaveTarget> ChooseSaveTarget(const TProject& project, TInteraction& ui);
