#pragma once

#include "editor/SaveAnimation.h"

class TEditor;
class TExportOptionsForms;
class TGifOptionsForm;
class TProgressForm;

// The windows of "Save Animation": the choice of file and type is made by ChooseSaveTarget;
// these run what was chosen with its options dialog and the progress window.

// The bitmap export with the progress window: `base` + number + ".bmp" per frame.
TExportResult SaveAnimationAsBitmaps(const TProject& project, const QString& base, TProgressForm& progress);

// The whole command. A GIF, video, animated PNG or WebP is written only when the user presses
// OK in its options dialog. Errors of the writers are thrown as KeltoError.
void SaveAnimation(TEditor& editor, TGifOptionsForm& gifOptions, TExportOptionsForms& otherOptions,
                   TProgressForm& progress);
