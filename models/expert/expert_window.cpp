// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/expert/expert_window.h"

namespace expert {

namespace {

const QColor kGreen(0x00, 0x80, 0x00);

// Places and sizes are in twips. A font left as nullopt makes the control keep the window's font.
struct Layout {
  forms::WindowLook window;
  forms::TwipRect lst1;
  std::optional<QFont> lst1Font;
  QString cmd1Caption;
  forms::TwipRect cmd1;
  std::optional<QFont> cmd1Font;
  // What a screen reader says for the button and the list.
  QString cmd1Name, lst1Name, lst1Description;
};

// At 15 twips to the pixel the plastics client area of 4635 by 2475 becomes 309 by 165 pixels, and
// the button's width of 1572 rounds to 105.
Layout LayoutOf(Program program) {
  if (program == Program::Plastics)
    return {{QStringLiteral("frm1"), QStringLiteral("plasticid"), 4635, 2475, QPoint(3990, 2835), kGreen},
            {360, 120, 3975, 1425}, std::nullopt,
            QStringLiteral("Распознавание"), {1560, 1920, 1572, 372}, std::nullopt,
            QStringLiteral("Распознавание пластмассы: вопросы об образце"),
            QStringLiteral("Распознанные пластмассы"),
            QStringLiteral("Пластмассы, распознанные по ответам, по одной в строке; последняя внизу.")};
  return {{QStringLiteral("frm1"), QStringLiteral("Экспертная система"), 3810, 2955, QPoint(3990, 2835), kGreen},
          {360, 240, 3135, 1500}, forms::SansSerif(9.75),
          QStringLiteral("fertid"), {960, 2160, 1935, 615}, forms::SansSerif(9.75),
          QStringLiteral("Распознавание удобрения: вопросы об образце"),
          QStringLiteral("Распознанные удобрения"),
          QStringLiteral("Удобрения, распознанные по ответам, по одному в строке; последнее внизу.")};
}

}  // namespace

// The base class is built first, so it takes its look from its own LayoutOf call. model_ keeps a
// reference to box, which must therefore outlive the window.
ExpertWindow::ExpertWindow(Program program, forms::QuestionBox& box, QWidget* parent)
    : forms::FormWindow(LayoutOf(program).window, parent),
      model_(program == Program::Plastics ? PlasticsTree() : FertilizerTree(), box) {
  const Layout layout = LayoutOf(program);
  lst1_ = AddListBox(QStringLiteral("lst1"), layout.lst1, layout.lst1Font);
  auto* cmd1 = AddButton(QStringLiteral("cmd1"), layout.cmd1Caption, layout.cmd1, layout.cmd1Font);
  cmd1->setAccessibleName(layout.cmd1Name);
  lst1_->setAccessibleName(layout.lst1Name);
  lst1_->setAccessibleDescription(layout.lst1Description);
  connect(cmd1, &QPushButton::clicked, this, &ExpertWindow::cmd1Click);
  // The button comes first because SetTabOrder also gives the first control the focus, so Space
  // can start a run at once.
  SetTabOrder({cmd1, lst1_});
}

void ExpertWindow::cmd1Click() {
  const QString line = model_.Run();
  // Same test as in ExpertModel::Run, so the list box and the model's lines stay equal.
  if (!line.isEmpty()) forms::AppendLine(lst1_, line);
}

}  // namespace expert
