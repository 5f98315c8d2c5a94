#include "editor/SaveAnimation.h"

#include "editor/Interaction.h"
#include "project/Project.h"
#include "project/ProjectFile.h"

#include <QFileInfo>

#include <algorithm>

namespace {

const QString ProjectExtension = QStringLiteral("klt");

// The type a chosen file is saved as: the one its typed extension names, else the selected one.
std::optional<TExportFormat> ChosenFormat(const QString& path, int filterIndex)
{
    if (path.endsWith(QLatin1Char('.') + ProjectExtension, Qt::CaseInsensitive))
        return std::nullopt;
    if (const std::optional<TExportFormat> typed = ExportFormatOfPath(path))
        return typed;
    if (filterIndex <= 1)
        return std::nullopt;
    const auto& formats = ExportFormats();
    return formats[std::min(static_cast<size_t>(filterIndex - 2), formats.size() - 1)].Format;
}

}  // namespace

QString SaveAnimationFilterText()
{
    QStringList parts{QStringLiteral("Kelto File (*.klt)"), QStringLiteral("*.klt")};
    for (const TExportFormatInfo& format : ExportFormats())
        parts << format.Caption << QStringLiteral("*.") + format.Extension;
    return parts.join(QLatin1Char('|'));
}

std::optional<TSaveTarget> ChooseSaveTarget(const TProject& project, TInteraction& ui)
{
    if (project.FrameCount() == 0) {
        ui.ShowMessage(NoFramesMessage);
        return std::nullopt;
    }
    TInteraction::TSaveRequest request;
    request.Filter = SaveAnimationFilter;
    request.FilterIndex = 1;
    request.DefaultExtension = ProjectExtension;
    const std::optional<TInteraction::TSaveAnswer> answer = ui.SaveFile(request);
    if (!answer)
        return std::nullopt;
    // Only the name as chosen is checked: the numbered bitmaps are replaced without asking.
    if (QFileInfo::exists(answer->Path) && !ui.AskYesNo(ReplaceFileQuestion, TInteraction::TQuestionKind::Warning))
        return std::nullopt;

    TSaveTarget target;
    target.Format = ChosenFormat(answer->Path, answer->FilterIndex);
    // A typed extension of the chosen format goes, whatever its length ("walk.webm").
    const bool typed = target.Format && ExportFormatOfPath(answer->Path) == target.Format;
    target.Name = typed ? answer->Path.chopped(ExportFormatInfo(*target.Format).Extension.size() + 1)
                        : RemoveExtention(answer->Path);
    return target;
}
