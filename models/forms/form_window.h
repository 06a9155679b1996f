// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>
#include <initializer_list>
#include <optional>

#include "models/forms/picture_box.h"
#include "models/forms/twips.h"

namespace forms {

struct WindowLook {
  QString name;      // design name, also the Qt objectName
  QString caption;
  int clientWidthTwips = 0;
  int clientHeightTwips = 0;
  QPoint designedTwips;  // top-left corner on the screen
  QColor background;
  QFont font = DefaultFormFont();
};

struct LabelLook {
  QColor background = Qt::white;
  Qt::Alignment alignment = Qt::AlignLeft;
  std::optional<QFont> font;  // the window's font when not given
  bool border = false;        // thin single line
};

// A fixed-size window whose controls sit at twip places, as the model
// programs are designed; each control's objectName is its design name.
class FormWindow : public QWidget {
  Q_OBJECT

 public:
  explicit FormWindow(const WindowLook& look, QWidget* parent = nullptr);

  QPushButton* AddButton(const QString& name, const QString& caption, TwipRect place,
                         std::optional<QFont> font = std::nullopt);
  QLabel* AddLabel(const QString& name, const QString& caption, TwipRect place,
                   const LabelLook& look = {});
  QLineEdit* AddTextBox(const QString& name, TwipRect place, Qt::Alignment alignment,
                        std::optional<QFont> font = std::nullopt);
  QListWidget* AddListBox(const QString& name, TwipRect place,
                          std::optional<QFont> font = std::nullopt);
  PictureBox* AddPictureBox(const QString& name, TwipRect place, const QColor& background,
                            std::optional<QFont> font = std::nullopt);

  // Tab order in the given sequence; the first control gets the first focus.
  void SetTabOrder(std::initializer_list<QWidget*> order);

 private:
  void Place(QWidget* control, const QString& name, TwipRect place,
             const std::optional<QFont>& font);
};

// Whether a text set on a left-aligned label shows whole: on one line, not
// wrapped, with its ink from the label's indent up to the inner edge of its
// frame.
bool ShowsWhole(const QLabel& label, const QString& text);

// Sets the text of a label that shows a result. Its accessible name becomes
// what it shows, followed by the text when there is one ("Координата X: 5"):
// a label with a name of its own no longer reads out its text.
void ShowResult(QLabel* label, const QString& meaning, const QString& text);

// Appends a line to a list box and scrolls so that the newest line shows.
void AppendLine(QListWidget* list, const QString& line);

}  // namespace forms
