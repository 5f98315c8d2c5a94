/*
 * Asks for the figure's name through the interaction and, on an empty answer, makes a numbered
 * default.
 */
#include "builder/NameForm.h"

#include "editor/Interaction.h"

QString TNameForm::AskName(TInteraction& ui)
{
    QString name = ui.PromptText(Caption(), Prompt(), QString()).value_or(QString());
    if (name.isEmpty()) {
        name = QStringLiteral("Figure Type ") + QString::number(NameCounter);
        ++NameCounter;
    }
    return name;
}
