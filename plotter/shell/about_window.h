// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <string>

#include "common/text_cell.h"
#include "plotter/toolkit/seams.h"

namespace plotter {

// A label that reports a left click, as the toolkit's OnClick of a label.
class ClickableLabel : public CellLabel {
  Q_OBJECT

 public:
  using CellLabel::CellLabel;

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool pressed_ = false;
};

}  // namespace plotter

// The About window `Form1`: the maker's line and a link to the maker's page.
class TForm1 : public QDialog {
  Q_OBJECT

 public:
  // The link is opened through `opener`; the three texts are fixed at build time.
  explicit TForm1(plotter::UrlOpener& opener, QWidget* parent = nullptr);

  void Label2Click();

 private:
  plotter::UrlOpener& opener_;
};
