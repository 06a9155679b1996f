// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>

#include "models/balltoss/ball_throw.h"
#include "models/forms/form_window.h"

namespace balltoss {

// The window "balltoss в стенку": four input boxes, "Бросок", the two result
// labels and the picture of the flight.
class BallTossWindow : public forms::FormWindow {
  Q_OBJECT

 public:
  explicit BallTossWindow(QLocale locale = QLocale(), QWidget* parent = nullptr);

 private:
  void cmdCalcClick();

  QLineEdit* txtV0_;
  QLineEdit* txtA_;
  QLineEdit* txtS_;
  QLineEdit* txtH_;
  QLabel* lblM_;
  QLabel* lblL_;
  forms::PictureBox* pic1_;
  BallTossModel model_;
};

}  // namespace balltoss
