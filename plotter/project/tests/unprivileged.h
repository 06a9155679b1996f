// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace plotter::testing {

// No user or group has this id: what the test leaves behind is nobody's.
inline constexpr unsigned kThrowawayId = 4242424;
// Set for the run as that user, where the permission bits must hold.
inline constexpr const char* kAnotherUser = "BUNDLE_AS_ANOTHER_USER";

// Whether the permission bits stop this process; where they do not and the
// process is not the run as another user, the test cannot tell anything.
inline void SkipWhereTheBitsDoNotHold(bool bitsHold) {
  if (bitsHold) return;
  if (std::getenv(kAnotherUser) != nullptr) {
    ADD_FAILURE() << "permission bits do not stop user " << geteuid();
    return;
  }
  GTEST_SKIP() << "permission bits do not stop this user";
}

// Root writes where the permission bits forbid it, and the tests run as root
// in CI. A test of those bits calls this first: as root it runs itself
// again under a throwaway user id (through setpriv, without capabilities)
// and reports that run's result here, returning true; otherwise it returns
// false and the test goes on as it is.
inline bool RanAsAnotherUser() {
  if (geteuid() != 0) return false;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) {
    ADD_FAILURE() << "the test program cannot be found again";
    return true;
  }
  self[length] = '\0';
  // A home of its own for caches; the user can write nowhere else but /tmp.
  QTemporaryDir home;
  if (!home.isValid() || chown(QFile::encodeName(home.path()).constData(), kThrowawayId, kThrowawayId) != 0) {
    ADD_FAILURE() << "no home for the other user";
    return true;
  }
  const std::string id = std::to_string(kThrowawayId);
  std::vector<std::string> args = {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups",
                                   "--inh-caps=-all", "--", self, filter};
  std::vector<std::string> env = {std::string(kAnotherUser) + "=1",
                                  "HOME=" + QFile::encodeName(home.path()).toStdString(),
                                  "XDG_CACHE_HOME=" + QFile::encodeName(home.path()).toStdString(),
                                  "XDG_RUNTIME_DIR=" + QFile::encodeName(home.path()).toStdString()};
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (entry.rfind("HOME=", 0) != 0 && entry.rfind("XDG_CACHE_HOME=", 0) != 0 && entry.rfind("XDG_RUNTIME_DIR=", 0) != 0)
      env.push_back(entry);
  }
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, "setpriv", nullptr, nullptr, argv.data(), envp.data()) != 0) {
    ADD_FAILURE() << "setpriv could not be started";
    return true;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the test failed as user " << id;
  return true;
}

}  // namespace plotter::testing
