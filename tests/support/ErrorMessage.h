#pragma once

#include "core/KeltoError.h"

#include <QString>

#include <functional>

// The message of the KeltoError an action throws, or an empty string when it throws none.
inline QString MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const KeltoError& e) {
        return e.Message();
    }
    return QString();
}
