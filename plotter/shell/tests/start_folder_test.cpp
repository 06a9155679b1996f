// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "plotter/project/tests/unprivileged.h"
#include "plotter/shell/qt_seams.h"
#include "plotter/shell/start_folder.h"
#include "plotter/shell/main_window.h"

namespace plotter {
namespace {

std::string Local(const QString& folder) { return QFile::encodeName(folder + QLatin1Char('/')).toStdString(); }

// Tests run as root, where permission bits stop no write: the decision is
// tested with the check injected, the check itself as another user.
TEST(DialogStartFolder, FallsBackToHomeOnlyWhereTheUserCannotWrite) {
  const std::string program = "/usr/bin/";
  const std::string home = "/home/pupil/";
  const auto writable = [](const std::string& folder) { return folder == "/work/build/bin/"; };
  EXPECT_EQ(DialogStartFolder("/work/build/bin/", writable, home), "/work/build/bin/");
  EXPECT_EQ(DialogStartFolder(program, writable, home), home);
  EXPECT_EQ(DialogStartFolder("", writable, home), home);
}

TEST(FolderWritable, TellsAWritableFolderFromAMissingOne) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  EXPECT_TRUE(FolderWritable(Local(dir.path())));
  EXPECT_FALSE(FolderWritable(Local(dir.filePath("missing"))));
  EXPECT_FALSE(FolderWritable(""));
}

TEST(FolderWritable, RefusesAFolderThePermissionsLock) {
  if (testing::RanAsAnotherUser()) return;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QDir(dir.path()).mkdir("locked"));
  const QString locked = dir.filePath("locked");
  QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  const bool bitsHold = access(QFile::encodeName(locked).constData(), W_OK) != 0;
  const bool writable = FolderWritable(Local(locked));
  QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  testing::SkipWhereTheBitsDoNotHold(bitsHold);
  if (bitsHold) {
    EXPECT_FALSE(writable);
  }
}

// A build tree and the places an installed copy lands in, side by side.
TEST(ProjectStartFolder, OnlyACopyInItsBuildTreeKeepsItsOwnFolder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QDir root(dir.path());
  for (const char* folder : {"build/bin", "usr/bin", "usr/local/bin", "cache-inside/bin", "cache-folder/bin",
                             "cache-folder/CMakeCache.txt"})
    ASSERT_TRUE(root.mkpath(QString::fromLatin1(folder)));
  for (const char* file : {"build/CMakeCache.txt", "cache-inside/bin/CMakeCache.txt"}) {
    QFile marker(root.filePath(QString::fromLatin1(file)));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
  }
  const std::string home = "/home/pupil/";
  const struct {
    const char* program;
    bool buildTree;
  } cases[] = {
      {"build/bin", true},
      {"usr/bin", false},               // the package, as root or not
      {"usr/local/bin", false},         // cmake --install
      {"cache-inside/bin", false},      // the cache beside the program is no build tree's
      {"cache-folder/bin", false},      // nor a folder of that name
  };
  for (const auto& c : cases) {
    const std::string program = Local(root.filePath(QString::fromLatin1(c.program)));
    EXPECT_EQ(RunsFromBuildTree(program), c.buildTree) << c.program;
    EXPECT_EQ(ProjectStartFolder(program, home), c.buildTree ? program : home) << c.program;
  }
  EXPECT_FALSE(RunsFromBuildTree(""));
  EXPECT_EQ(ProjectStartFolder("", home), home);
}

// The tests themselves run from the build tree, as the plotter beside them.
TEST(ProjectStartFolder, TheProgramsOfThisBuildRunFromItsTree) {
  EXPECT_TRUE(RunsFromBuildTree(TForm2::ProgramFolder()));
}

TEST(HomeFolder, IsTheUsersHomeWithOneTrailingSeparator) {
  const QByteArray saved = qgetenv("HOME");
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  qputenv("HOME", QFile::encodeName(dir.path()));
  const std::string home = HomeFolder();
  qputenv("HOME", "/");
  const std::string root = HomeFolder();
  qputenv("HOME", saved);
  EXPECT_EQ(home, Local(dir.path()));
  EXPECT_EQ(root, "/");
}

}  // namespace
}  // namespace plotter
