#include "builder/BuilderFileCommands.h"

#include "builder/BuilderHost.h"
#include "builder/FigureBuilder.h"
#include "builder/NameForm.h"
#include "core/FileRefusal.h"
#include "editor/Interaction.h"
#include "editor/Loaders.h"
#include "project/ProjectFile.h"

#include <QFileInfo>
#include <QStandardPaths>

TBuilderFileCommands::TBuilderFileCommands(TFigureBuilder& builder, TInteraction& ui, TNameForm& nameForm)
    : builder(builder), ui(ui), nameForm(nameForm)
{
}

void TBuilderFileCommands::New() { builder.Initialize(); }

bool TBuilderFileCommands::Open()
{
    TInteraction::TOpenRequest request;
    request.Filter = FileFilter();
    request.DefaultExtension = DefaultExtension();
    const std::optional<QString> path = ui.OpenFile(request);
    return path && OpenFigure(*path);
}

bool TBuilderFileCommands::OpenFigure(const QString& path)
{
    // Read into a new type first: a refused or damaged file (one without segments among them)
    // leaves the builder, and the file name that "Save" writes to, exactly as they were.
    TFigureType loaded;
    if (!RunReportingErrors(ui, [&] {
            ReadNamingTheFile(path, QStringLiteral("a Kelto figure type"), [&] { loaded.LoadFromFile(path); });
        }))
        return false;
    builder.AdoptType(loaded, QStringLiteral("Undo Open"));
    builder.SetFigureFileName(path);
    return true;
}

void TBuilderFileCommands::Save()
{
    if (builder.FigureFileName().isEmpty())
        SaveAs();
    else
        SaveFigureTypeAs(builder.FigureFileName());
}

void TBuilderFileCommands::SaveAs()
{
    const std::optional<TInteraction::TSaveAnswer> answer = ui.SaveFile(SaveRequest());
    if (!answer)
        return;
    const QString path = answer->Path;
    if (QFileInfo::exists(path) && !ui.AskYesNo(ReplaceQuestion(), TInteraction::TQuestionKind::Warning))
        return;
    // The name is kept only once the file holds the type, so "Save" never aims at a file the
    // user declined or that could not be written.
    if (SaveFigureTypeAs(path))
        builder.SetFigureFileName(path);
}

TInteraction::TSaveRequest TBuilderFileCommands::SaveRequest() const
{
    TInteraction::TSaveRequest request;
    request.Filter = FileFilter();
    request.DefaultExtension = DefaultExtension();
    // The user's own folder: the one last saved into, else the documents folder. Not the
    // folder the type was opened from, which may be the installed library nobody can write.
    request.FolderKind = QStringLiteral("savedfiguretypes");
    request.InitialFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString name = QFileInfo(builder.FigureFileName()).fileName();
    request.Title = name.isEmpty() ? QStringLiteral("Save Figure Type") : QStringLiteral("Save Figure Type - ") + name;
    return request;
}

bool TBuilderFileCommands::SaveFigureTypeAs(const QString& path)
{
    // The copy carries the static flags; the working type keeps every handle reachable.
    return RunReportingErrors(ui, [&] { builder.TypeForExport()->SaveToFile(path); });
}

bool TBuilderFileCommands::AddToAnimation()
{
    if (host == nullptr)
        return false;
    TFigureTypeList& types = host->ProjectFigureTypes();
    if (types.Count() >= TFigureTypeList::MaxCount) {
        ui.ShowMessage(TooManyTypesMessage());
        return false;
    }

    const QString name = builder.FigureFileName().isEmpty() ? nameForm.AskName(ui)
                                                            : FileName(builder.FigureFileName(), false);
    // Project files store names of at most 255 characters.
    if (name.size() > MaxStoredNameLength) {
        ui.ShowMessage(NameTooLongMessage());
        return false;
    }
    for (int slot = TFigureTypeList::StickmanSlot; slot < types.Count(); ++slot) {
        if (types.Name(slot) == name) {
            ui.ShowMessage(NameInUseMessage());
            return false;
        }
    }

    const int slot = types.Add(builder.TypeForExport(), name);
    host->FigureTypeAdded(slot);
    return true;
}
