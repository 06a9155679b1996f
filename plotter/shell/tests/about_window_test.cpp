// SPDX-License-Identifier: GPL-3.0-or-later
#include "plotter/shell/about_window.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <string>
#include <vector>

namespace {

// Builds the about window with an opener that only records addresses, so clicks can be checked
// without starting a browser. The test first compares the window and its labels with fixed values
// and the configured texts, then clicks the labels. The record grows from click to click, so each
// count depends on the clicks before it.
class RecordingOpener : public plotter::UrlOpener {
 public:
  void Open(const std::string& url) override { opened.push_back(url); }
  std::vector<std::string> opened;
};

TEST(AboutWindow, ShowsTheConfiguredTextsAndOpensTheAddress) {
  RecordingOpener opener;
  TForm1 about(opener);
  EXPECT_FALSE(about.isVisible()) << "created hidden";
  EXPECT_EQ(about.objectName(), QStringLiteral("Form1"));
  EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
  EXPECT_EQ(about.size(), QSize(223, 64));
  EXPECT_EQ(about.pos(), QPoint(402, 346));
  EXPECT_EQ(about.font().pixelSize(), 11);

  auto* label1 = about.findChild<QLabel*>(QStringLiteral("Label1"));
  auto* label2 = about.findChild<QLabel*>(QStringLiteral("Label2"));
  // ASSERT ends the test if a label is missing, because the lines below dereference both pointers.
  ASSERT_NE(label1, nullptr);
  ASSERT_NE(label2, nullptr);
  EXPECT_EQ(label1->text(), QString::fromUtf8(PLOTTER_ABOUT_MAKER));
  EXPECT_EQ(label1->pos(), QPoint(40, 16));
  EXPECT_EQ(label2->text(), QString::fromUtf8(PLOTTER_ABOUT_SHOWN_URL));
  EXPECT_EQ(label2->pos(), QPoint(56, 35));
  EXPECT_EQ(label2->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(label2->palette().color(QPalette::WindowText), QColor(Qt::blue));

  QTest::mouseClick(label1, Qt::LeftButton);
  EXPECT_TRUE(opener.opened.empty()) << "only the link opens anything";
  QTest::mouseClick(label2, Qt::LeftButton);
  ASSERT_EQ(opener.opened.size(), 1u);
  EXPECT_EQ(opener.opened[0], PLOTTER_ABOUT_URL);
  // The count stays at 1 from the left click above: the right button must open nothing.
  QTest::mouseClick(label2, Qt::RightButton);
  EXPECT_EQ(opener.opened.size(), 1u);
}

}  // namespace
