#pragma once

// Registers the Windows-compatible faces ("Tahoma", "MS Sans Serif") that the
// fonts-wine package installs, so the windows look as designed; where the
// package is absent, fontconfig picks the nearest face.
void RegisterWineFonts();
