#include "models/forms/form_window.h"

#include <QApplication>
#include <QFontInfo>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(Twips, FifteenToThePixel) {
  EXPECT_EQ(forms::TwipsToPixels(5925), 395);
  EXPECT_EQ(forms::TwipsToPixels(1812), 121);  // 120.8 rounds to nearest
  EXPECT_EQ(forms::TwipsToPixels(372), 25);
  EXPECT_EQ(forms::TwipsToPixels(0), 0);
  EXPECT_EQ(forms::ToPixels({120, 2880, 5532, 3252}), QRect(8, 192, 369, 217));
}

TEST(Twips, FontPointsAtNinetySixDpi) {
  EXPECT_EQ(forms::SansSerif(9.75).pixelSize(), 13);
  EXPECT_EQ(forms::SansSerif(8.25).pixelSize(), 11);
  EXPECT_EQ(forms::SansSerif(12).pixelSize(), 16);
  EXPECT_EQ(forms::SansSerif(12).family(), QStringLiteral("MS Sans Serif"));
  // The face from fonts-wine is the one actually used.
  EXPECT_EQ(QFontInfo(forms::SansSerif(12)).family(), QStringLiteral("MS Sans Serif"));
}

TEST(FormWindow, PlacesControlsAndKeepsTheTabOrder) {
  forms::FormWindow window({QStringLiteral("frm1"), QStringLiteral("проба"), 3000, 1500,
                            QPoint(1500, 1500), QColor(0x00, 0x80, 0x00)});
  auto* a = window.AddButton(QStringLiteral("cmdA"), QStringLiteral("А"), {150, 150, 600, 300});
  auto* b = window.AddTextBox(QStringLiteral("txtB"), {150, 600, 600, 300}, Qt::AlignRight);
  auto* c = window.AddListBox(QStringLiteral("lstC"), {900, 150, 900, 900});
  window.AddLabel(QStringLiteral("lblD"), QStringLiteral("D"), {1950, 150, 600, 300},
                  {QColor(Qt::white), Qt::AlignHCenter, std::nullopt, true});
  window.SetTabOrder({b, c, a});

  EXPECT_EQ(window.size(), QSize(200, 100));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("проба"));
  EXPECT_EQ(a->geometry(), QRect(10, 10, 40, 20));
  EXPECT_EQ(window.findChild<QLineEdit*>(QStringLiteral("txtB")), b);

  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_EQ(QApplication::focusWidget(), b);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), c);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), a);
}

TEST(FormWindow, AppendedLinesScrollIntoView) {
  forms::FormWindow window({QStringLiteral("frm1"), QStringLiteral("x"), 3000, 1500,
                            QPoint(), QColor(Qt::green)});
  auto* list = window.AddListBox(QStringLiteral("lst1"), {0, 0, 1500, 600});
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  for (int i = 0; i < 30; ++i) forms::AppendLine(list, QString::number(i));
  QApplication::processEvents();
  ASSERT_EQ(list->count(), 30);
  EXPECT_EQ(list->item(29)->text(), QStringLiteral("29"));
  const QRect last = list->visualItemRect(list->item(29));
  EXPECT_TRUE(list->viewport()->rect().contains(last)) << "newest line not in view";
}

}  // namespace
