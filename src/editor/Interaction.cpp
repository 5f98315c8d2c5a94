/*
 * Runs one command, catches the errors it raises and shows each through the interaction, so the
 * error does not leave the window's command handler.
 */
#include "editor/Interaction.h"

#include "core/KeltoError.h"

#include <exception>

bool RunReportingErrors(TInteraction& ui, const std::function<void()>& command)
{
    try {
        command();
        return true;
    } catch (const KeltoError& error) {
        ui.ShowMessage(error.Message());
    } catch (const std::exception& error) {
        ui.ShowMessage(QString::fromLocal8Bit(error.what()));
    }
    return false;
}
