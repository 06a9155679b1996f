// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

class QFont;

// The height of one line of text in `font` as the Windows toolkit measures
// it (the text metric's cell height): the character height plus the face's
// internal leading, from the ascent and descent the face declares for
// Windows, each rounded at the font's pixel size. A bitmap face's strike
// carries its cell, and Qt's own line height is that; Qt's height serves too
// where an outline face declares no metrics.
int TextCellHeight(const QFont& font);

// The indent QLabel gives its text from the inner edge of its frame: its
// own, or, when it sets none and has a frame, half an "x" less the margin.
// Never below zero.
int LabelIndent(const QLabel& label);

// A plain-text label whose lines stand one text cell apart and which sizes
// itself to them, as the labels of the Windows toolkit do. Each line is drawn
// as a one-line QLabel draws it at the top of its cell; the width is the one
// QLabel would take.
class CellLabel : public QLabel {
  Q_OBJECT

 public:
  explicit CellLabel(QWidget* parent = nullptr);
  CellLabel(const QString& text, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
