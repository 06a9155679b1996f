// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/forms/question_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace forms {

int MessageQuestionBox::Ask(const QString& message, const QString& title, int style) {
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(title);
  box.setText(message);
  // Only the Yes/No question style is asked for; its icon is the question mark.
  box.setIcon((style & 0x70) == 32 ? QMessageBox::Question : QMessageBox::NoIcon);
  QPushButton* yes = box.addButton(QStringLiteral("&Да"), QMessageBox::YesRole);
  QPushButton* no = box.addButton(QStringLiteral("&Нет"), QMessageBox::NoRole);
  box.setDefaultButton(yes);
  box.setEscapeButton(no);
  box.exec();
  return box.clickedButton() == yes ? kYes : kNo;
}

}  // namespace forms
