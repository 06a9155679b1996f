// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/steering/steering_window.h"

namespace steering {

namespace {

// Builds the steering window in two variants from one set of controls and wires the buttons to the
// model. LayoutOf supplies the places for the chosen variant, and the constructor creates the
// picture, the buttons and, for the closed loop, two read-out labels. A click runs a model
// command, which draws on the picture; after a command that can change the point, ShowReadout
// copies the coordinates from the model to the labels. In the open loop the same path runs, but
// there are no labels to fill.
const QColor kBackground(0x00, 0x00, 0xC0);

// What a screen reader says for the read-out labels, before their numbers.
const QString kXMeaning = QStringLiteral("Координата X");
const QString kYMeaning = QStringLiteral("Координата Y");

// The window's look and the places of the controls that both variants have. The rectangles are in
// twips, relative to the window.
struct Layout {
  forms::WindowLook window;
  forms::TwipRect pic1, cmd1, cmdUp, cmdL, cmdR, cmdD, cmd2;
};

// The braces fill Layout by position, so the rows must keep the order of its fields. Twips are
// rounded to pixels later: a picture 1812 wide becomes (1812 + 7) / 15 = 121 pixels.
Layout LayoutOf(Variant variant) {
  if (variant == Variant::ClosedLoop)
    return {{QStringLiteral("frm1"), QStringLiteral("closedloop"), 4560, 3165, QPoint(4140, 3300), kBackground},
            {240, 240, 1812, 1812},
            {2880, 240, 1092, 372},
            {3240, 840, 372, 492},
            {2520, 1440, 612, 372},
            {3720, 1440, 612, 372},
            {3240, 1920, 372, 492},
            {2880, 2520, 1092, 372}};
  return {{QStringLiteral("frm1"), QStringLiteral("openloop"), 4830, 3090, QPoint(4140, 3300), kBackground},
          {240, 360, 2295, 2295},
          {3120, 240, 1092, 372},
          {3480, 840, 372, 492},
          {2760, 1440, 612, 372},
          {3960, 1440, 612, 372},
          {3480, 1920, 372, 492},
          {3120, 2520, 1092, 372}};
}

}  // namespace

// The picture is made by the base class, so that comes first, and model_ binds to *pic1_, so pic1_
// must stay declared before model_ in the class.
SteeringWindow::SteeringWindow(Variant variant, forms::RandomSource& random, QWidget* parent)
    : forms::FormWindow(LayoutOf(variant).window, parent),
      pic1_(AddPictureBox(QStringLiteral("pic1"), LayoutOf(variant).pic1, Qt::white)),
      model_(*pic1_, random) {
  const Layout layout = LayoutOf(variant);
  auto* cmd1 = AddButton(QStringLiteral("cmd1"), QStringLiteral("Точка"), layout.cmd1);
  auto* cmdUp = AddButton(QStringLiteral("cmdUp"), QStringLiteral("^"), layout.cmdUp, forms::SansSerif(12));
  auto* cmdL = AddButton(QStringLiteral("cmdL"), QStringLiteral("<"), layout.cmdL);
  auto* cmdR = AddButton(QStringLiteral("cmdR"), QStringLiteral(">"), layout.cmdR);
  auto* cmdD = AddButton(QStringLiteral("cmdD"), QStringLiteral("v"), layout.cmdD);
  auto* cmd2 = AddButton(QStringLiteral("cmd2"), QStringLiteral("Мишень"), layout.cmd2);
  cmd1->setAccessibleName(QStringLiteral("Точка: поставить точку в случайное место поля"));
  cmdUp->setAccessibleName(QStringLiteral("Вверх"));
  cmdL->setAccessibleName(QStringLiteral("Влево"));
  cmdR->setAccessibleName(QStringLiteral("Вправо"));
  cmdD->setAccessibleName(QStringLiteral("Вниз"));
  cmd2->setAccessibleName(QStringLiteral("Мишень: нарисовать мишень"));
  pic1_->setAccessibleName(QStringLiteral("Поле"));
  pic1_->setAccessibleDescription(
      QStringLiteral("Поле 20 на 20 единиц. Красные точки: след точки, по одной после каждой команды. "
                     "Окружность в середине поля: мишень. Черная точка: где была точка, когда рисовали мишень."));
  if (variant == Variant::ClosedLoop) {
    const forms::LabelLook readout{QColor(Qt::white), Qt::AlignRight, forms::SansSerif(12), false};
    lblX_ = AddLabel(QStringLiteral("lblX"), QString(), {240, 2400, 735, 495}, readout);
    lblY_ = AddLabel(QStringLiteral("lblY"), QString(), {1320, 2400, 735, 495}, readout);
    // An empty result gives the label its spoken meaning from the start, before there is a number
    // to show.
    forms::ShowResult(lblX_, kXMeaning, QString());
    forms::ShowResult(lblY_, kYMeaning, QString());
  }

  // Connects a button to a model command given as a member pointer. The lambda copies the pointer
  // and the flag, since both are gone once the constructor returns.
  auto on = [this](QPushButton* button, void (SteeringModel::*command)(), bool readout) {
    connect(button, &QPushButton::clicked, this, [this, command, readout] {
      (model_.*command)();
      // Must follow the command, because it reads the coordinates the command has just changed.
      if (readout) ShowReadout();
    });
  };
  on(cmd1, &SteeringModel::Point, true);
  on(cmdUp, &SteeringModel::Up, true);
  on(cmdD, &SteeringModel::Down, true);
  on(cmdL, &SteeringModel::Left, true);
  on(cmdR, &SteeringModel::Right, true);
  // Target draws but leaves both coordinates as they are, so the read-out needs no refresh.
  on(cmd2, &SteeringModel::Target, false);

  // The right arrow comes first and so holds the focus when the window opens. The read-out labels
  // take no part.
  SetTabOrder({cmdR, cmdL, cmdUp, cmdD, cmd1, pic1_, cmd2});
}

void SteeringWindow::ShowReadout() {
  // Both labels are created together, so testing one is enough; in the open loop both stay null.
  if (!lblX_) return;
  forms::ShowResult(lblX_, kXMeaning, CoordinateText(model_.X()));
  forms::ShowResult(lblY_, kYMeaning, CoordinateText(model_.Y()));
}

}  // namespace steering
