// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QCoreApplication;

// Qt's file dialog keeps its places, history and views in the user's
// ~/.config/QtProject.conf, shared by every Qt program; these programs keep no
// settings file. Points Qt's user settings at a place that can never be
// created, so nothing is read or written there, and keeps them in memory for
// the life of app, so that one dialog still hands what it remembers to the
// next one in the same run. Call once, before the first dialog.
void KeepQtSettingsInMemory(QCoreApplication& app);
