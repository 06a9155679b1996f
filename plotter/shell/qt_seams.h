// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>
#include <string>

#include "plotter/toolkit/seams.h"

class QWidget;

namespace plotter {

// "Проекты CVN|*.cvn" in the form a QFileDialog reads: "Проекты CVN (*.cvn)".
QString QtFileFilter(const std::string& toolkitFilter);

// The folder the dialogs open first: the one asked for while the user may
// write there, otherwise home, so that an installed program does not offer its
// read-only binary folder. Folders are local 8-bit with a trailing separator.
std::string DialogStartFolder(const std::string& folder, const std::function<bool(const std::string&)>& writable,
                              const std::string& home);
bool FolderWritable(const std::string& folder);
std::string HomeFolder();

class QtMessageBoxes : public MessageBoxes {
 public:
  explicit QtMessageBoxes(QWidget* owner = nullptr) : owner_(owner) {}
  void SetOwner(QWidget* owner) { owner_ = owner; }
  void ShowError(const std::string& text) override;

 private:
  QWidget* owner_;
};

class QtFileDialogs : public FileDialogs {
 public:
  explicit QtFileDialogs(QWidget* owner = nullptr) : owner_(owner) {}
  void SetOwner(QWidget* owner) { owner_ = owner; }
  // Accepts a name that does not exist yet.
  std::optional<std::string> AskOpenPath(const std::string& startFolder, const std::string& filter) override;
  // Adds no extension and asks nothing before replacing a file.
  std::optional<std::string> AskSavePath(const std::string& startFolder, const std::string& filter) override;

 private:
  QWidget* owner_;
};

class QtPictureDialogs : public PictureDialogs {
 public:
  explicit QtPictureDialogs(QWidget* owner = nullptr) : owner_(owner) {}
  void SetOwner(QWidget* owner) { owner_ = owner; }
  // Starts where the project dialogs start, adds the extension of the filter
  // chosen to a name without one, and asks before replacing a file.
  std::optional<Choice> AskPicturePath(const std::string& startFolder, const std::string& filter) override;
  // One page: no page range to choose.
  bool AskPrinter(QPrinter& printer) override;

 private:
  QWidget* owner_;
};

class QtUrlOpener : public UrlOpener {
 public:
  void Open(const std::string& url) override;
};

}  // namespace plotter
