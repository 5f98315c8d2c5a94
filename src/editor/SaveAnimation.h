#pragma once

#include "export/Export.h"
#include "export/ExportFormats.h"

#include <QString>

#include <optional>

class TEditor;
class TExportOptionsForms;
class TGifOptionsForm;
class TInteraction;
class TProgressForm;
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

// The bitmap export with the progress window: `base` + number + ".bmp" per frame.
TExportResult SaveAnimationAsBitmaps(const TProject& project, const QString& base, TProgressForm& progress);

// The whole command. A GIF, video, animated PNG or WebP is written only when the user presses
// OK in its options dialog. Errors of the writers are thrown as KeltoError.
void SaveAnimation(TEditor& editor, TGifOptionsForm& gifOptions, TExportOptionsForms& otherOptions,
                   TProgressForm& progress);
