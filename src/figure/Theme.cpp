#include "figure/Theme.h"

// The extra room is for the thicker frames of one desktop's visual themes. Qt lays out the
// client area itself on every platform we ship on, so no extra offset is ever needed here.
bool ThemeActive() { return false; }

int ThemeExtraFor(bool themeActive) { return themeActive ? 8 : 0; }
