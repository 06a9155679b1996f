// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/forms/program.h"

#include <QApplication>
#include <QFontInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>

#include "models/forms/form_window.h"

namespace {

// The application's font is shared by every test of the process.
class ProgramTest : public ::testing::Test {
 protected:
  ~ProgramTest() override { QApplication::setFont(saved_); }
  QFont saved_ = QApplication::font();
};

TEST_F(ProgramTest, StandardButtonsAndMenusSpeakRussian) {
  forms::PrepareProgram(*qApp);
  QMessageBox box;
  box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Да"));
  EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("&Нет"));
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Отмена"));
  QLineEdit edit;
  const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  QStringList texts;
  for (const QAction* action : menu->actions()) texts << action->text();
  EXPECT_TRUE(texts.contains(QStringLiteral("&Копировать\tCtrl+C"))) << texts.join('|').toStdString();
}

// A message box, which is a window of its own, takes the program window's
// face and size instead of the desktop's.
TEST_F(ProgramTest, TheWindowFontBecomesTheApplicationFont) {
  forms::FormWindow window({QStringLiteral("frm1"), QStringLiteral("x"), 3000, 1500, QPoint(),
                            QColor(Qt::green), forms::SansSerif(9.75)});
  forms::UseWindowFont(window);
  EXPECT_EQ(QApplication::font(), window.font());
  QMessageBox box(&window);
  box.setText(QStringLiteral("Вне пламени не горит?"));
  const QFontInfo info(box.font());
  EXPECT_EQ(info.family(), QStringLiteral("MS Sans Serif"));
  EXPECT_EQ(info.pixelSize(), 13);
}

}  // namespace
