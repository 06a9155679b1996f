// SPDX-License-Identifier: GPL-3.0-or-later
// Labels sized to their text take 13 pixels per line, the text cell of the
// window font, and the lines of the information label stand 13 apart.
#include <QImage>
#include <QLabel>
#include <QVector>
#include <utility>

#include "plotter/shell/about_window.h"
#include "plotter/shell/tests/window_fixture.h"

namespace plotter::testing {
namespace {

constexpr int kCell = 13;

// The width a QLabel of the same text and font takes: it stays as it was.
int PlainWidth(const QLabel* label) {
  QLabel plain(label->text());
  plain.setFont(label->font());
  return plain.sizeHint().width();
}

void ExpectSizedToText(const QLabel* label) {
  ASSERT_NE(label, nullptr);
  const auto lines = static_cast<int>(label->text().count(QLatin1Char('\n'))) + 1;
  EXPECT_EQ(label->height(), kCell * lines) << label->objectName().toStdString() << ": " << label->text().toStdString();
  EXPECT_EQ(label->width(), PlainWidth(label)) << label->objectName().toStdString();
}

// Runs of rows that hold ink (dark pixels), as [first, last] pairs.
QVector<std::pair<int, int>> InkRuns(const QImage& image) {
  QVector<std::pair<int, int>> runs;
  for (int y = 0; y < image.height(); ++y) {
    bool ink = false;
    for (int x = 0; x < image.width() && !ink; ++x) ink = qGray(image.pixel(x, y)) < 110;
    if (!ink) continue;
    if (!runs.isEmpty() && runs.back().second == y - 1)
      runs.back().second = y;
    else
      runs.push_back({y, y});
  }
  return runs;
}

using TextLinesTest = WindowTest;

TEST_F(TextLinesTest, EveryAutosizedLabelTakesOneCellPerLine) {
  const char* names[] = {"coordinat", "Label1", "Label2", "Label3"};
  for (const char* name : names) ExpectSizedToText(Find<QLabel>(name));

  TypeFormula(0, QStringLiteral("x"));
  Click("BuildB");
  auto* label2 = Find<QLabel>("Label2");
  ASSERT_EQ(label2->text(), QStringLiteral("Масштаб - 1:1\nТочность:1000"));
  EXPECT_EQ(label2->height(), 2 * kCell);
  EXPECT_LE(label2->y() + label2->height(), Find<QWidget>("Inform")->height()) << "both lines inside the group box";

  ClickGraph(QPoint(50, 60));  // the pick mode is armed at start
  MoveOverGraph(QPoint(70, 80));
  ASSERT_NE(Find<QLabel>("coordinat")->text(), QStringLiteral("coordinat"));
  ASSERT_NE(Find<QLabel>("Label3")->text(), QStringLiteral("Выбранная точка - "));
  for (const char* name : names) ExpectSizedToText(Find<QLabel>(name));
}

TEST_F(TextLinesTest, TheInformationLabelsLinesStandOneCellApart) {
  TypeFormula(0, QStringLiteral("x"));
  Click("BuildB");
  auto* label2 = Find<QLabel>("Label2");
  const QImage image = label2->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QVector<std::pair<int, int>> runs = InkRuns(image);
  ASSERT_EQ(runs.size(), 2) << "two lines of ink";
  // Neither line has a descender: the last ink row of each sits on its baseline.
  EXPECT_EQ(runs[1].second - runs[0].second, kCell);
  EXPECT_GE(runs[1].first - runs[0].second, 3) << "a gap of leading between the lines";
  EXPECT_LT(runs[1].second, kCell * 2);
}

class RecordingOpener : public UrlOpener {
 public:
  void Open(const std::string&) override {}
};

TEST(AboutTextLines, BothLabelsTakeOneCell) {
  RecordingOpener opener;
  TForm1 about(opener);
  for (const char* name : {"Label1", "Label2"}) ExpectSizedToText(about.findChild<QLabel*>(QString::fromLatin1(name)));
}

}  // namespace
}  // namespace plotter::testing
