// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/user_settings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// Checks that Qt's file dialogs leave the user's settings file as it was, yet hand their side bar
// places from one dialog to the next within a run. The test plants a settings file in a temporary
// home, runs two dialogs one after the other, then compares the file's bytes and the listing of
// the whole folder with what was planted. The order matters: the home is ready before the
// QApplication is made, and KeepQtSettingsInMemory comes before the first dialog.
QStringList EverythingIn(const QString& folder) {
  QStringList found;
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) found << QDir(folder).relativeFilePath(it.next());
  found.sort();
  return found;
}

// A file that cannot be opened reads as empty, the same as an empty one.
QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The whole test runs in one QApplication of its own, made after HOME points
// to a fresh folder that already holds another Qt program's dialog settings.
TEST(KeepQtSettingsInMemory, FileDialogsNeitherReadNorWriteTheUsersQtSettingsYetRememberWithinTheRun) {
  // Declared before the application, so it is destroyed, and its folder removed, after the
  // application is gone.
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString elsewhere = home.filePath(QStringLiteral("elsewhere"));
  const QString projects = home.filePath(QStringLiteral("projects"));
  ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral(".config")));
  ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("projects")));
  ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("elsewhere")));
  const QString conf = home.filePath(QStringLiteral(".config/QtProject.conf"));
  // As another Qt program leaves it; without a splitter width Qt takes none of it.
  const QByteArray others = "[FileDialog]\nshortcuts=" + QUrl::fromLocalFile(elsewhere).toEncoded() +
                            "\nhistory=" + QUrl::fromLocalFile(elsewhere).toEncoded() + "\nsidebarWidth=90\n";
  {
    QFile file(conf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(others);
  }
  qputenv("HOME", QFile::encodeName(home.path()));
  // XDG_CONFIG_HOME, when set, takes precedence over HOME/.config and would lead Qt away from the
  // planted file.
  qunsetenv("XDG_CONFIG_HOME");

  // QApplication keeps references to argc and argv, so both must outlive it.
  int argc = 1;
  char name[] = "user_settings_test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  KeepQtSettingsInMemory(app);

  QStringList firstPlaces;
  {
    QFileDialog first;
    // The side bar and its remembered places belong to Qt's own dialog, not to the desktop's.
    first.setOption(QFileDialog::DontUseNativeDialog);
    first.setDirectory(projects);
    first.show();
    QApplication::processEvents();
    // Read before the side bar is changed, so it shows what the dialog started with; the planted
    // folder must not be in it.
    firstPlaces = QUrl::toStringList(first.sidebarUrls());
    first.setSidebarUrls({QUrl::fromLocalFile(projects)});
  }  // a closing dialog stores what it remembers
  QApplication::processEvents();
  QStringList secondPlaces;
  {
    QFileDialog second;
    second.setOption(QFileDialog::DontUseNativeDialog);
    second.show();
    QApplication::processEvents();
    secondPlaces = QUrl::toStringList(second.sidebarUrls());
  }
  QApplication::processEvents();

  EXPECT_FALSE(firstPlaces.contains(QUrl::fromLocalFile(elsewhere).toString())) << firstPlaces.join(' ').toStdString();
  // The second dialog was given no places, so projects can only have come from what the first one
  // stored.
  EXPECT_EQ(secondPlaces.join(' ').toStdString(), QUrl::fromLocalFile(projects).toString().toStdString());
  EXPECT_EQ(Contents(conf).toStdString(), others.toStdString());
  // The whole tree is compared, so a settings file written under another name shows up too.
  EXPECT_EQ(EverythingIn(home.path()),
            QStringList({QStringLiteral(".config"), QStringLiteral(".config/QtProject.conf"), QStringLiteral("elsewhere"),
                         QStringLiteral("projects")}));
}

}  // namespace
