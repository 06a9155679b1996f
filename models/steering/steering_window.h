// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/forms/form_window.h"
#include "models/forms/random_source.h"
#include "models/steering/steering_model.h"

namespace steering {

enum class Variant {
  ClosedLoop,  // "closedloop": shows X and Y after every move
  OpenLoop,    // "openloop": no read-out, a larger picture
};

// The steering window: the field, "Точка", the four arrows and "Мишень".
class SteeringWindow : public forms::FormWindow {
  Q_OBJECT

 public:
  SteeringWindow(Variant variant, forms::RandomSource& random, QWidget* parent = nullptr);

 private:
  void ShowReadout();

  forms::PictureBox* pic1_;
  QLabel* lblX_ = nullptr;  // closed loop only
  QLabel* lblY_ = nullptr;
  SteeringModel model_;
};

}  // namespace steering
