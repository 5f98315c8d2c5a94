#pragma once

// Whether the desktop draws windows with visual themes that need extra layout room.
// The window layouts add `ThemeExtra` pixels (8 when this is true, 0 otherwise).
bool ThemeActive();
int ThemeExtraFor(bool themeActive);
