// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "plotter/project/tests/unprivileged.h"
#include "plotter/shell/qt_seams.h"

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
