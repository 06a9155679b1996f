// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QApplication;

// Enter and the keypad's Enter press the push button that has the focus, as
// Space does, in the programs' own windows. Dialogs keep Qt's keys (there
// Enter presses the default button, in the question boxes "Да"), and Enter
// in an edit box does what it did. Installing twice changes nothing.
void InstallEnterPressesFocusedButton(QApplication& app);
