#include "editor/SaveAnimation.h"

#include "editor/Editor.h"
#include "editor/GifOptionsForm.h"
#include "editor/Interaction.h"
#include "editor/ProgressForm.h"
#include "project/Project.h"
#include "project/ProjectFile.h"

#include <QFileInfo>

std::optional<TSaveTarget> ChooseSaveTarget(const TProject& project, TInteraction& ui)
{
    if (project.FrameCount() == 0) {
        ui.ShowMessage(NoFramesMessage);
        return std::nullopt;
    }
    TInteraction::TSaveRequest request;
    request.Filter = SaveAnimationFilter;
    request.FilterIndex = 1;
    request.DefaultExtension = QStringLiteral("klt");
    const std::optional<TInteraction::TSaveAnswer> answer = ui.SaveFile(request);
    if (!answer)
        return std::nullopt;
    // Only the name as chosen is checked: the numbered bitmaps are replaced without asking.
    if (QFileInfo::exists(answer->Path) && !ui.AskYesNo(ReplaceFileQuestion, TInteraction::TQuestionKind::Warning))
        return std::nullopt;

    TSaveTarget target;
    target.Name = RemoveExtention(answer->Path);
    switch (answer->FilterIndex) {
    case 1:
        target.Kind = TSaveTarget::TKind::Project;
        break;
    case 2:
        target.Kind = TSaveTarget::TKind::Gif;
        break;
    default:
        target.Kind = TSaveTarget::TKind::Bitmaps;
        break;
    }
    return target;
}

TExportResult SaveAnimationAsBitmaps(const TProject& project, const QString& base, TProgressForm& progress)
{
    TBitmapOptions options;
    options.SaveRepeatedFrames = project.SaveRepeatedFramesAsBitmaps;
    return progress.Run(
        [&](const TExportProgress& onFrame) { return ExportBitmaps(project, base, options, onFrame); });
}

void SaveAnimation(TEditor& editor, TGifOptionsForm& gifOptions, TProgressForm& progress)
{
    const std::optional<TSaveTarget> target = ChooseSaveTarget(editor.Project(), editor.Interaction());
    if (!target)
        return;
    switch (target->Kind) {
    case TSaveTarget::TKind::Project:
        editor.SaveProject(target->Name);
        break;
    case TSaveTarget::TKind::Gif:
        gifOptions.ExecuteFor(editor.Project(), target->Name + QStringLiteral(".gif"));
        break;
    case TSaveTarget::TKind::Bitmaps:
        SaveAnimationAsBitmaps(editor.Project(), target->Name, progress);
        break;
    }
}
