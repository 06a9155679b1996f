// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/balltoss/balltoss_window.h"

#include <QApplication>

namespace balltoss {

namespace {

// Lays out a fixed form and ties its button to the calculation. The constructor first makes the
// boxes, result labels and picture that later code must reach, then the model that draws into that
// picture, and last the captions, spoken names and tab order. A press hands the four box texts,
// unchecked, to the model, which draws the flight and returns two texts for the labels. Layout
// numbers count fifteenths of a pixel, so a left edge of 720 lands at pixel 48.
const QColor kBackground(0xFF, 0xC0, 0xFF);

// What a screen reader says for the two result labels, before their texts.
const QString kVerdictMeaning = QStringLiteral("Результат броска");
const QString kHeightMeaning = QStringLiteral("Высота попадания в мишень L, м");

// The size 5925 by 6435 comes to 395 by 429 pixels. A control that is given no font of its own
// shows at this 9.75 pt, as txtH_ does.
forms::WindowLook Look() {
  return {QStringLiteral("frm1"), QStringLiteral("balltoss в стенку"), 5925, 6435,
          QPoint(3570, 1605), kBackground, forms::SansSerif(9.75)};
}

// The defaults make a left-aligned caption without a frame; the two result labels are the callers
// that turn the border on.
forms::LabelLook White(Qt::Alignment alignment = Qt::AlignLeft,
                       std::optional<QFont> font = std::nullopt, bool border = false) {
  return {QColor(Qt::white), alignment, std::move(font), border};
}

// The caller picks the colour: the form's own pink lets a caption blend in, while the button face
// sets the worked example apart.
forms::LabelLook Plain(const QColor& colour) { return {colour, Qt::AlignLeft, std::nullopt, false}; }

}  // namespace

// The initialisers run in the order the header declares the members, so model_ has to stay last
// there: it binds a reference to *pic1_, which must exist by then. The lambda holds this and reads
// lblL_ when it is called, during a press, so L is fitted to the label as it is at that moment.
BallTossWindow::BallTossWindow(QLocale locale, QWidget* parent)
    : forms::FormWindow(Look(), parent),
      txtV0_(AddTextBox(QStringLiteral("txtV0"), {720, 120, 732, 372}, Qt::AlignRight,
                        forms::SansSerif(12))),
      txtA_(AddTextBox(QStringLiteral("txtA"), {720, 720, 732, 372}, Qt::AlignRight,
                       forms::SansSerif(12))),
      txtS_(AddTextBox(QStringLiteral("txtS"), {720, 1560, 732, 372}, Qt::AlignRight,
                       forms::SansSerif(12))),
      txtH_(AddTextBox(QStringLiteral("txtH"), {720, 2400, 732, 372}, Qt::AlignRight)),
      lblM_(AddLabel(QStringLiteral("lblM"), QString(), {3600, 1560, 1695, 375},
                     White(Qt::AlignLeft, std::nullopt, true))),
      lblL_(AddLabel(QStringLiteral("lblL"), QString(), {3240, 2400, 1215, 375},
                     White(Qt::AlignLeft, std::nullopt, true))),
      pic1_(AddPictureBox(QStringLiteral("pic1"), {120, 2880, 5532, 3252}, Qt::white,
                          forms::SansSerif(8.25))),
      model_(*pic1_, std::move(locale),
             [this](const QString& text) { return forms::ShowsWhole(*lblL_, text); }) {
  const QFont big = forms::SansSerif(12);
  // Comes from the running palette, unlike the fixed pink, so the example captions match the
  // buttons in whatever style is in use.
  const QColor face = QApplication::palette().color(QPalette::Button);
  const QColor pink = kBackground;

  // Labels whose text says what they are keep it as their accessible name;
  // the symbols and units are spelt out, since "м" alone stands three times.
  AddLabel(QStringLiteral("lblV0"), QStringLiteral("Vо"), {120, 120, 492, 372}, White(Qt::AlignHCenter, big))
      ->setAccessibleName(QStringLiteral("Vо: начальная скорость"));
  AddLabel(QStringLiteral("lbl1"), QStringLiteral("м/с"), {1560, 120, 492, 372}, White())
      ->setAccessibleName(QStringLiteral("м/с: единица скорости"));
  AddLabel(QStringLiteral("lblA"), QStringLiteral("A"), {120, 720, 492, 372}, White(Qt::AlignHCenter, big))
      ->setAccessibleName(QStringLiteral("A: угол бросания"));
  AddLabel(QStringLiteral("lbl2"), QStringLiteral("град"), {1560, 720, 612, 372}, White())
      ->setAccessibleName(QStringLiteral("град: единица угла"));
  AddLabel(QStringLiteral("Label4"), QStringLiteral("Расстояние до мишени"), {120, 1200, 2295, 255}, Plain(pink));
  AddLabel(QStringLiteral("lblS"), QStringLiteral("S"), {120, 1560, 495, 375}, White(Qt::AlignHCenter, big))
      ->setAccessibleName(QStringLiteral("S: расстояние до мишени"));
  AddLabel(QStringLiteral("Label3"), QStringLiteral("м"), {1560, 1560, 495, 375}, White())
      ->setAccessibleName(QStringLiteral("м: единица расстояния до мишени"));
  AddLabel(QStringLiteral("Label5"), QStringLiteral("Высота мишени"), {120, 2040, 1815, 255}, Plain(pink));
  AddLabel(QStringLiteral("Label2"), QStringLiteral("H"), {120, 2400, 495, 375}, White(Qt::AlignHCenter, big))
      ->setAccessibleName(QStringLiteral("H: высота мишени"));
  AddLabel(QStringLiteral("Label1"), QStringLiteral("м"), {1560, 2400, 495, 375}, White())
      ->setAccessibleName(QStringLiteral("м: единица высоты мишени"));
  // The height of 495 gives 33 pixels, enough for this text to wrap onto two lines of 16.
  AddLabel(QStringLiteral("Label7"),
           QStringLiteral("Возьмите исходные данные для попадания в мишень,например :"),
           {2400, 0, 3375, 495}, Plain(pink));
  // These sample values, 18, 35, 30 and 1, give L = 0.6959749, which is not above H = 1 and so
  // counts as a hit.
  AddLabel(QStringLiteral("Label8"), QStringLiteral("скорость - 18, угол бросания - 35,"), {2400, 480, 3375, 255}, Plain(face));
  AddLabel(QStringLiteral("Label9"), QStringLiteral("расстояние до мишени - 30,"), {2400, 720, 3375, 255}, Plain(face));
  AddLabel(QStringLiteral("Label10"), QStringLiteral("высота мишени - 1."), {2400, 960, 3375, 255}, Plain(face));
  AddLabel(QStringLiteral("Label6"), QStringLiteral("Высота попадания в мишень"), {2400, 2160, 2895, 255}, Plain(pink));
  AddLabel(QStringLiteral("lbl4"), QStringLiteral("L"), {2520, 2400, 495, 375}, White(Qt::AlignHCenter))
      ->setAccessibleName(QStringLiteral("L: высота попадания в мишень"));
  AddLabel(QStringLiteral("lbl5"), QStringLiteral("м"), {4680, 2400, 495, 375}, White())
      ->setAccessibleName(QStringLiteral("м: единица высоты попадания"));

  txtV0_->setAccessibleName(QStringLiteral("Начальная скорость Vо, м/с"));
  txtA_->setAccessibleName(QStringLiteral("Угол бросания A, градусы"));
  txtS_->setAccessibleName(QStringLiteral("Расстояние до мишени S, м"));
  txtH_->setAccessibleName(QStringLiteral("Высота мишени H, м"));
  // Before the first press the results are empty, and a screen reader hears the meaning alone.
  // Going through ShowResult here and after a press keeps text and spoken name in step.
  forms::ShowResult(lblM_, kVerdictMeaning, QString());
  forms::ShowResult(lblL_, kHeightMeaning, QString());
  pic1_->setAccessibleName(QStringLiteral("Полет мяча"));
  pic1_->setAccessibleDescription(
      QStringLiteral("Точки полета мяча за 10 секунд; ось x от 0 до 40 м и ось y от -5 до 10 м "
                     "с делениями через 5 м; мишень: отрезок на расстоянии S от земли до высоты H. "
                     "Каждый бросок рисуется поверх прежних."));

  auto* cmdCalc = AddButton(QStringLiteral("cmdCalc"), QStringLiteral("Бросок"), {2280, 1440, 1212, 612},
                            forms::SansSerif(8.25));
  cmdCalc->setAccessibleName(QStringLiteral("Бросок: рассчитать и нарисовать полет"));
  // All the work hangs on this click; editing a box neither recalculates nor clears an earlier
  // result.
  connect(cmdCalc, &QPushButton::clicked, this, &BallTossWindow::cmdCalcClick);

  // Differs from the order in which the controls were made. Focus starts in the first entry,
  // txtA_, and Tab after txtH_ comes back to it.
  SetTabOrder({txtA_, cmdCalc, pic1_, txtV0_, txtS_, txtH_});
}

// Press has already drawn by the time it returns. With no valid throw it draws nothing and both
// texts are empty, so the lines below wipe the last result while the picture keeps its earlier
// flights.
void BallTossWindow::cmdCalcClick() {
  const auto shown = model_.Press(txtV0_->text(), txtA_->text(), txtS_->text(), txtH_->text());
  forms::ShowResult(lblL_, kHeightMeaning, shown.height);
  forms::ShowResult(lblM_, kVerdictMeaning, shown.verdict);
}

}  // namespace balltoss
