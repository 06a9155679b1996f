// SPDX-License-Identifier: GPL-3.0-or-later
#include "plotter/shell/start_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace plotter {

bool RunsFromBuildTree(const std::string& programFolder) {
  if (programFolder.empty()) return false;
  // CMake's cache stands one folder above the built programs and is never installed.
  const QDir folder(QFile::decodeName(QByteArray::fromStdString(programFolder)));
  return QFileInfo(folder.filePath(QStringLiteral("../CMakeCache.txt"))).isFile();
}

std::string ProjectStartFolder(const std::string& programFolder, const std::string& home) {
  // Installed, the binary folder is no place for a pupil's projects, even for
  // root, who may write there: an installed copy starts at home.
  return RunsFromBuildTree(programFolder) ? programFolder : home;
}

}  // namespace plotter
