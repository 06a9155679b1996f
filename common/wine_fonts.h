// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>

// Registers the Windows-compatible faces ("Tahoma", "MS Sans Serif") that the
// fonts-wine package installs, so the windows look as designed; where the
// package is absent, fontconfig picks the nearest face.
void RegisterWineFonts();

// One single-strike copy of a bitmap-only TrueType font per strike, each
// sized by its character height (the ascent), as Windows sizes such faces.
// Empty when the data holds no well-formed strike index.
QList<QByteArray> SplitBitmapStrikes(const QByteArray& font);
