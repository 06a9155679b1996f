// SPDX-License-Identifier: GPL-3.0-or-later
// The plotter's Open and Save dialogs as a new user meets them (a fresh HOME,
// run under a real X server by file_dialogs_xvfb.sh): Russian through and
// through, sizes with their plural forms, and every column and the side bar
// wide enough for what it shows.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "plotter/shell/application.h"
#include "plotter/shell/qt_seams.h"

namespace plotter {
namespace {

const QRegularExpression kLatinWord(QStringLiteral("[A-Za-z]{2,}"));

struct Entry {
  const char* name;
  int bytes;  // -1: a folder
  const char* size;
};

const Entry kEntries[] = {
    {"Мои проекты", -1, ""},
    {"парабола.cvn", 1, "1 байт"},
    {"синус.cvn", 3, "3 байта"},
    {"прямая.cvn", 8, "8 байт"},
    {"гипербола.cvn", 21, "21 байт"},
};

class FileDialogsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { SetUpApplication(*qApp); }

  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    for (const Entry& e : kEntries) {
      const QString path = folder.filePath(QString::fromUtf8(e.name));
      if (e.bytes < 0) {
        ASSERT_TRUE(QDir().mkdir(path));
        continue;
      }
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(QByteArray(e.bytes, 'x'));
    }
  }

  // Opens a dialog through `ask` and runs `inspect` on it once its rows are in
  // and fitted; then cancels it unless `inspect` closed it. Returns the answer.
  std::optional<std::string> WithDialog(const std::function<std::optional<std::string>()>& ask,
                                        const std::function<void(QFileDialog&)>& inspect) {
    bool inspected = false;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    qint64 readySince = -1;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
      const bool rows = tree && tree->model() && tree->model()->rowCount(tree->rootIndex()) == static_cast<int>(std::size(kEntries));
      if (rows && readySince < 0) readySince = clock.elapsed();
      // Shown, every row in, and a moment for the fitting to settle.
      if ((rows && clock.elapsed() - readySince > 400) || clock.elapsed() > 20000) {
        poll.stop();
        if (rows) {
          inspect(*dialog);
          inspected = true;
        }
        if (dialog->isVisible()) dialog->reject();
      }
    });
    poll.start(50);
    std::optional<std::string> answer = ask();
    EXPECT_TRUE(inspected) << "the dialog never showed the folder's five entries";
    return answer;
  }

  std::string Where() const { return QFile::encodeName(folder.path() + QLatin1Char('/')).toStdString(); }
  std::string PathOf(const char* name) const {
    return QFile::encodeName(folder.filePath(QString::fromUtf8(name))).toStdString();
  }

  void ExpectRussianAndWhole(QFileDialog& dialog) {
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* sidebar = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(sidebar, nullptr);
    ASSERT_TRUE(tree->isVisible()) << "the detail view";
    const QAbstractItemModel* model = tree->model();
    const QModelIndex root = tree->rootIndex();
    QHeaderView* header = tree->header();

    // The column heads and the header's menu.
    const char* heads[] = {"Имя", "Размер", "Тип", "Дата изменения"};
    ASSERT_EQ(header->count(), 4);
    for (int c = 0; c < 4; ++c)
      EXPECT_EQ(model->headerData(c, Qt::Horizontal).toString(), QString::fromUtf8(heads[c]));
    QStringList menu;
    for (const QAction* a : header->actions()) menu << a->text();
    EXPECT_EQ(menu, QStringList({QStringLiteral("Столбец: Размер"), QStringLiteral("Столбец: Тип"),
                                 QStringLiteral("Столбец: Дата изменения")}));

    // The rows: sizes with their plurals, the folder's type, no English.
    std::map<QString, const Entry*> expected;
    for (const Entry& e : kEntries) expected[QString::fromUtf8(e.name)] = &e;
    for (int r = 0; r < model->rowCount(root); ++r) {
      const QString name = model->index(r, 0, root).data().toString();
      ASSERT_TRUE(expected.count(name)) << name.toStdString();
      const Entry& e = *expected[name];
      EXPECT_EQ(model->index(r, 1, root).data().toString().toStdString(), e.size) << e.name;
      if (e.bytes < 0) {
        EXPECT_EQ(model->index(r, 2, root).data().toString().toStdString(), "Папка");
      }
      for (int c = 1; c < 4; ++c) {
        const QString text = model->index(r, c, root).data().toString();
        EXPECT_FALSE(kLatinWord.match(text).hasMatch()) << e.name << ", column " << c << ": " << text.toStdString();
      }
    }

    // No cell and no head is cut: each section is as wide as its widest text
    // needs, the list needs no horizontal scrolling, nor does the side bar.
    QStyleOptionViewItem option;
    option.initFrom(tree);
    option.font = tree->font();
    const int icon = tree->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, tree);
    option.decorationSize = tree->iconSize().isValid() ? tree->iconSize() : QSize(icon, icon);
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    for (int c = 0; c < 4; ++c) {
      EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << "head " << heads[c];
      for (int r = 0; r < model->rowCount(root); ++r) {
        const QModelIndex index = model->index(r, c, root);
        option.rect = tree->visualRect(index);
        const int needs = tree->itemDelegateForIndex(index)->sizeHint(option, index).width();
        EXPECT_GE(header->sectionSize(c), needs)
            << "cut: '" << index.data().toString().toStdString() << "' in " << heads[c];
      }
    }
    EXPECT_EQ(tree->horizontalScrollBar()->maximum(), 0) << "the list scrolls sideways";
    EXPECT_EQ(sidebar->horizontalScrollBar()->maximum(), 0) << "the side bar scrolls sideways";
    EXPECT_GE(sidebar->viewport()->width(), sidebar->sizeHintForColumn(0));
    if (const QScreen* screen = dialog.screen()) {
      EXPECT_LE(dialog.width(), screen->availableGeometry().width());
    }

    // Every other text of the dialog in Russian: captions, buttons, labels,
    // menus, tooltips and names for screen readers; the paths, the names of
    // files and folders and the project filter are the user's own.
    const auto expectRussian = [](const QString& text, const QString& where) {
      EXPECT_FALSE(kLatinWord.match(text).hasMatch()) << where.toStdString() << ": " << text.toStdString();
    };
    expectRussian(dialog.windowTitle(), QStringLiteral("caption"));
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
      const QString where = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
      if (auto* label = qobject_cast<QLabel*>(w)) expectRussian(label->text(), where);
      if (auto* button = qobject_cast<QAbstractButton*>(w)) expectRussian(button->text(), where);
      expectRussian(w->toolTip(), where + QStringLiteral(" tooltip"));
      expectRussian(w->accessibleName(), where + QStringLiteral(" name"));
      expectRussian(w->accessibleDescription(), where + QStringLiteral(" description"));
    }
    for (const QAction* a : dialog.findChildren<QAction*>()) expectRussian(a->text(), QStringLiteral("menu item"));
  }

  QTemporaryDir folder;
  QtFileDialogs dialogs;
};

TEST_F(FileDialogsTest, OpenIsRussianAndWhole) {
  const auto answer = WithDialog([&] { return dialogs.AskOpenPath(Where(), "Проекты CVN|*.cvn"); },
                                 [&](QFileDialog& dialog) {
                                   EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
                                   ExpectRussianAndWhole(dialog);
                                 });
  EXPECT_FALSE(answer.has_value()) << "cancelled";
}

TEST_F(FileDialogsTest, SaveIsRussianAndWhole) {
  const auto answer = WithDialog([&] { return dialogs.AskSavePath(Where(), "Проекты CVN|*.cvn"); },
                                 [&](QFileDialog& dialog) {
                                   EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
                                   ExpectRussianAndWhole(dialog);
                                 });
  EXPECT_FALSE(answer.has_value()) << "cancelled";
}

// The view that writes the sizes sits between the dialog and its model: a row
// still opens, a folder is still entered, a typed name still answers.
TEST_F(FileDialogsTest, ChoosingStillWorksThroughTheSizesView) {
  const auto row = [](QFileDialog& dialog, const char* name) {
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    const QAbstractItemModel* model = tree->model();
    for (int r = 0; r < model->rowCount(tree->rootIndex()); ++r) {
      const QModelIndex index = model->index(r, 0, tree->rootIndex());
      if (index.data().toString() == QString::fromUtf8(name)) return std::make_pair(tree, index);
    }
    ADD_FAILURE() << "no row " << name;
    return std::make_pair(tree, QModelIndex());
  };
  // The row made current and Enter pressed on the list, as a pupil picks it.
  const auto activate = [](const std::pair<QTreeView*, QModelIndex>& at) {
    at.first->setFocus();
    at.first->setCurrentIndex(at.second);
    QTest::keyClick(at.first, Qt::Key_Return);
  };
  const auto chosen = WithDialog([&] { return dialogs.AskOpenPath(Where(), "Проекты CVN|*.cvn"); },
                                 [&](QFileDialog& dialog) {
                                   activate(row(dialog, "синус.cvn"));
                                 });
  EXPECT_EQ(chosen, PathOf("синус.cvn"));

  QString entered;
  const auto typed = WithDialog([&] { return dialogs.AskSavePath(Where(), "Проекты CVN|*.cvn"); },
                                [&](QFileDialog& dialog) {
                                  activate(row(dialog, "Мои проекты"));
                                  entered = dialog.directory().dirName();
                                  auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                                  ASSERT_NE(name, nullptr);
                                  name->setText(QStringLiteral("новый"));
                                  QTest::keyClick(name, Qt::Key_Return);  // the dialog's default button
                                });
  EXPECT_EQ(entered.toStdString(), "Мои проекты");
  EXPECT_EQ(typed, PathOf("Мои проекты/новый")) << "no extension added";
}

}  // namespace
}  // namespace plotter
