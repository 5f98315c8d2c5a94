#pragma once

#include "export/Export.h"

#include <QString>

#include <optional>

class TEditor;
class TGifOptionsForm;
class TInteraction;
class TProgressForm;
class TProject;

// "Save Animation": one save dialog whose file type chooses between the project file, an
// animated GIF (through the "Gif Options" dialog) and one BMP file per stored frame.

inline const QString SaveAnimationFilter =
    QStringLiteral("Kelto File (*.klt)|*.klt|Gif (*.gif)|*.gif|Bitmap (*.bmp)|*.bmp");

// What the user chose: the kind of file and the chosen name without its extension.
struct TSaveTarget {
    enum class TKind { Project, Gif, Bitmaps };
    TKind Kind = TKind::Project;
    QString Name;
};

// The checks and questions before anything is written: no stored frame (the message), the
// save dialog, and the replace question when the chosen file exists. Nothing when the
// command stops there.
std::optional<TSaveTarget> ChooseSaveTarget(const TProject& project, TInteraction& ui);

// The bitmap export with the progress window: `base` + number + ".bmp" per frame.
TExportResult SaveAnimationAsBitmaps(const TProject& project, const QString& base, TProgressForm& progress);

// The whole command. The GIF is written only when the user presses OK in the options dialog.
// Errors of the writers are thrown as KeltoError.
void SaveAnimation(TEditor& editor, TGifOptionsForm& gifOptions, TProgressForm& progress);
