// SPDX-License-Identifier: GPL-3.0-or-later
// Every control of the plotter's windows has a name of its own for a screen
// reader, in Russian, and none shows a tooltip.
#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringList>
#include <QWidget>
#include <cstdio>

#include "plotter/shell/about_window.h"
#include "plotter/shell/tests/window_fixture.h"

namespace plotter::testing {
namespace {

struct Control {
  QString name;
  QString what;  // role and object, for the failure message
};

// The controls under `root`: every element except the windows, the menu bar,
// the menus and the separators, and plain containers without a name. A
// control's own parts (a list's items) are not walked, except the group
// boxes' and the menu items' contents.
void Collect(QAccessibleInterface* element, const QWidget* container, QVector<Control>& out) {
  if (!element) return;
  const QAccessible::Role role = element->role();
  const bool frame = role == QAccessible::Window || role == QAccessible::Dialog || role == QAccessible::MenuBar ||
                     role == QAccessible::PopupMenu || element->object() == container;
  if (role == QAccessible::Separator) return;
  if (!frame) {
    QString what = QStringLiteral("role %1").arg(static_cast<int>(role));
    if (QObject* object = element->object())
      what += QStringLiteral(" %1 '%2'").arg(QString::fromLatin1(object->metaObject()->className()), object->objectName());
    out.push_back({element->text(QAccessible::Name), what});
  }
  if (frame || role == QAccessible::Grouping || role == QAccessible::MenuItem)
    for (int i = 0; i < element->childCount(); ++i) Collect(element->child(i), container, out);
}

// Latin words are allowed only where the build's configuration writes the text.
enum class Words { Russian, Configured };

void ExpectNamedApart(QWidget* window, const QWidget* container, Words words = Words::Russian) {
  QVector<Control> controls;
  Collect(QAccessible::queryAccessibleInterface(window), container, controls);
  ASSERT_FALSE(controls.isEmpty());
  if (qEnvironmentVariableIsSet("ACCESSIBLE_NAMES_DUMP"))
    for (const Control& c : controls) std::printf("%s: %s\n", qPrintable(c.what), qPrintable(c.name));
  QMap<QString, QString> seen;
  static const QRegularExpression kLatinWord(QStringLiteral("[A-Za-z]{2,}"));
  for (const Control& c : controls) {
    EXPECT_FALSE(c.name.trimmed().isEmpty()) << c.what.toStdString() << " has no name";
    if (words == Words::Russian) {
      EXPECT_FALSE(kLatinWord.match(c.name).hasMatch()) << c.what.toStdString() << " is named '" << c.name.toStdString() << "'";
    }
    const auto earlier = seen.constFind(c.name);
    EXPECT_TRUE(earlier == seen.cend()) << c.what.toStdString() << " shares the name '" << c.name.toStdString()
                                        << "' with " << (earlier == seen.cend() ? "" : earlier->toStdString());
    seen.insert(c.name, c.what);
  }
  // Invisible: no tooltip, no "What's this" anywhere.
  for (const QWidget* w : window->findChildren<QWidget*>()) {
    EXPECT_TRUE(w->toolTip().isEmpty()) << w->objectName().toStdString();
    EXPECT_TRUE(w->whatsThis().isEmpty()) << w->objectName().toStdString();
  }
}

QString NameOf(QObject* object) { return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Name); }

using AccessibleNamesTest = WindowTest;

TEST_F(AccessibleNamesTest, EveryControlOfTheMainWindowHasANameOfItsOwn) {
  ExpectNamedApart(window.get(), window->centralWidget());
  // The twelve buttons without a caption, said as what they do.
  const struct {
    const char* button;
    const char* name;
  } speed[] = {
      {"SpeedButton1", "Увеличить"},    {"SpeedButton2", "Уменьшить"},         {"SpeedButton3", "Масштаб 1:1"},
      {"SpeedButton4", "Вверх"},        {"SpeedButton7", "Вниз"},              {"SpeedButton8", "Влево"},
      {"SpeedButton6", "Вправо"},       {"SpeedButton5", "Начало координат"},  {"SpeedButton12", "Выбор точки"},
      {"SpeedButton9", "Оси в центре"}, {"SpeedButton10", "Оси в левом нижнем углу"},
      {"SpeedButton11", "Оси у левого края"},
  };
  for (const auto& s : speed) EXPECT_EQ(NameOf(Find<QWidget>(s.button)), QString::fromUtf8(s.name)) << s.button;
  auto* graph = Find<QWidget>("Graph");
  EXPECT_EQ(NameOf(graph), QStringLiteral("График"));
  EXPECT_FALSE(QAccessible::queryAccessibleInterface(graph)->text(QAccessible::Description).isEmpty());
}

TEST_F(AccessibleNamesTest, NamesFollowWhatTheControlsShow) {
  EXPECT_EQ(NameOf(Find<QWidget>("coordinat")), QStringLiteral("Положение указателя"));
  MoveOverGraph(QPoint(50, 60));
  EXPECT_EQ(NameOf(Find<QWidget>("coordinat")),
            QStringLiteral("Положение указателя: ") + Find<QLabel>("coordinat")->text().simplified());
  TypeFormula(0, QStringLiteral("x"));
  Click("BuildB");
  EXPECT_EQ(NameOf(Find<QWidget>("Label2")), QStringLiteral("Масштаб - 1:1, Точность:1000"));

  EXPECT_EQ(NameOf(Find<QWidget>("Button2")), QStringLiteral("Тригонометрическая разметка"));
  Click("Button2");
  EXPECT_EQ(NameOf(Find<QWidget>("Button2")), QStringLiteral("Обычная разметка"));
  ExpectNamedApart(window.get(), window->centralWidget());
}

class SilentOpener : public UrlOpener {
 public:
  void Open(const std::string&) override {}
};

TEST(AccessibleNamesOfAbout, BothLabelsSayWhatTheyAre) {
  SilentOpener opener;
  TForm1 about(opener);
  ExpectNamedApart(&about, nullptr, Words::Configured);
  EXPECT_TRUE(NameOf(about.findChild<QLabel*>(QStringLiteral("Label2"))).startsWith(QStringLiteral("Сайт автора: ")));
}

}  // namespace
}  // namespace plotter::testing
