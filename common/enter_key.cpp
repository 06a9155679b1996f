// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/enter_key.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

namespace {

constexpr const char* kFilterName = "EnterPressesFocusedButton";

class EnterPressesFocusedButton : public QObject {
 public:
  explicit EnterPressesFocusedButton(QObject* parent) : QObject(parent) { setObjectName(QLatin1String(kFilterName)); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    // Only the bare key; like Space, holding it down presses once.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || key->isAutoRepeat()) return false;
    auto* button = qobject_cast<QPushButton*>(watched);
    // The button the key goes to is the focus of its window, as for Space,
    // even while the window system has not made the window active.
    if (!button || button->window()->focusWidget() != button || !button->isEnabled()) return false;
    if (qobject_cast<QDialog*>(button->window())) return false;
    button->click();
    return true;
  }
};

}  // namespace

void InstallEnterPressesFocusedButton(QApplication& app) {
  if (app.findChild<QObject*>(QLatin1String(kFilterName), Qt::FindDirectChildrenOnly)) return;
  app.installEventFilter(new EnterPressesFocusedButton(&app));
}
