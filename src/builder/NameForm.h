#pragma once

#include <QString>

#include <cstdint>

class TInteraction;

// The name prompt of "Add To Animation", captioned "Figure Name". The question itself goes
// through the interaction; this class keeps the counter behind the default names: a prompt
// closed empty (or cancelled) names the type "Figure Type " and the counter, which then
// moves on, so the prompt always yields a name.
class TNameForm {
public:
    static QString Caption() { return QStringLiteral("Figure Name"); }
    static QString Prompt() { return QStringLiteral("You must name the figure before adding it to the animation"); }

    QString AskName(TInteraction& ui);

    // The number used in the next default name; an unsigned byte that wraps after 255.
    uint8_t NameCounter = 1;
};
