// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QChar>
#include <QSet>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

namespace forms::testing {

// A control as a screen reader meets it.
struct Spoken {
  QWidget* widget;
  QString name;
  QString description;
};

namespace detail {

inline void Walk(QAccessibleInterface* node, std::vector<Spoken>& out) {
  for (int i = 0; i < node->childCount(); ++i) {
    QAccessibleInterface* child = node->child(i);
    if (!child) continue;
    // The rows of a list are what it shows, not controls of the window.
    auto* widget = qobject_cast<QWidget*>(child->object());
    if (!widget) continue;
    out.push_back({widget, child->text(QAccessible::Name), child->text(QAccessible::Description)});
    Walk(child, out);
  }
}

inline bool HasCyrillic(const QString& text) {
  for (const QChar c : text)
    if (c.script() == QChar::Script_Cyrillic) return true;
  return false;
}

}  // namespace detail

// Every control below the window in its accessible tree, depth first.
inline std::vector<Spoken> SpokenControls(QWidget& window) {
  std::vector<Spoken> out;
  if (QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&window)) detail::Walk(root, out);
  return out;
}

// What would leave a screen reader's user guessing: a design control missing
// from the tree, a control without a Russian name, two controls of one name,
// a tooltip (the windows show none). Empty when all is well.
inline std::vector<std::string> SpokenFaults(QWidget& window) {
  std::vector<std::string> faults;
  const std::vector<Spoken> controls = SpokenControls(window);
  QSet<QWidget*> walked;
  QSet<QString> names;
  for (const Spoken& c : controls) {
    walked.insert(c.widget);
    const std::string who = c.widget->objectName().toStdString();
    if (c.name.trimmed().isEmpty())
      faults.push_back(who + " has no name");
    else if (!detail::HasCyrillic(c.name))
      faults.push_back(who + " is named \"" + c.name.toStdString() + "\", not in Russian");
    else if (names.contains(c.name))
      faults.push_back(who + " shares the name \"" + c.name.toStdString() + "\"");
    names.insert(c.name);
    if (!c.widget->toolTip().isEmpty()) faults.push_back(who + " has a tooltip");
  }
  for (QWidget* w : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (!w->objectName().isEmpty() && !walked.contains(w))
      faults.push_back(w->objectName().toStdString() + " is not in the accessible tree");
  return faults;
}

}  // namespace forms::testing
