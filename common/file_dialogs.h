// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

class QFileDialog;
class QLocale;

// A file's size as the Open and Save dialogs show it, in Russian through the
// bundle's translation: whole bytes with the right plural ("1 байт", "3 байта",
// "8 байт"), then two decimals of KiB, MiB, ... as Qt writes them, the
// number in `numbers`' form.
QString FileSizeText(qint64 bytes, const QLocale& numbers);

// Makes a Qt file dialog (not the desktop's own) fit for a pupil: sizes in
// Russian, and columns and side bar wide enough for what they show, the
// dialog growing within the screen where they need it. Call before exec().
void FitFileDialog(QFileDialog& dialog);
