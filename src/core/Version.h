#pragma once

#include <QString>

// The version the programs tell (`kelto --version`, `kelto-cli --version`, the about box).
inline const QString KeltoVersion = QStringLiteral("3.1 Beta");
