#pragma once

#include "editor/Loaders.h"
#include "editor/Interaction.h"
#include "project/Project.h"

#include <QString>

class TBuilderHost;
class TFigureBuilder;
class TInteraction;
class TNameForm;

// The builder's "File" menu: New, Open, Save, Save As and Add To Animation. Every question and
// message goes through the interaction; file errors end the command with their message and
// leave the builder as it was.
class TBuilderFileCommands {
public:
    static QString FileFilter() { return TLoaders::FigureTypeFilter; }
    static QString DefaultExtension() { return QStringLiteral("stk"); }
    static QString ReplaceQuestion() { return ReplaceFileQuestion; }
    static QString TooManyTypesMessage() { return TooManyFigureTypesMessage; }
    static QString NameInUseMessage() { return QStringLiteral("a figure type with that name already exists"); }
    static QString NameTooLongMessage()
    {
        return QStringLiteral("a figure type name cannot be longer than 255 characters");
    }

    TBuilderFileCommands(TFigureBuilder& builder, TInteraction& ui, TNameForm& nameForm);

    void SetHost(TBuilderHost* host) { this->host = host; }

    void New();
    // The open dialog, then OpenFigure. True when a type was opened.
    bool Open();
    // Reads the file into a new type and adopts it only when it loaded completely.
    bool OpenFigure(const QString& path);
    void Save();
    void SaveAs();
    // What "Save As" asks the save dialog.
    TInteraction::TSaveRequest SaveRequest() const;
    // Writes the working type, with its static flags and current directions, to `path`.
    bool SaveFigureTypeAs(const QString& path);
    // Hands a copy of the working type to the animation as a new named type. True when it was
    // added (the builder window then hides).
    bool AddToAnimation();

private:
    TFigureBuilder& builder;
    TInteraction& ui;
    TNameForm& nameForm;
    TBuilderHost* host = nullptr;
};
