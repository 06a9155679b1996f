// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

class QPrinter;

namespace plotter {

// The modal boxes, dialogs and the link opener are reached through these, with
// the Qt versions in production and recording fakes in tests. Texts are UTF-8;
// paths are local 8-bit file names.

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // A modal error box with one OK button.
  virtual void ShowError(const std::string& text) = 0;
};

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // Filter in the toolkit form "Проекты CVN|*.cvn"; nullopt when cancelled.
  virtual std::optional<std::string> AskOpenPath(const std::string& startFolder,
                                                 const std::string& filter) = 0;
  virtual std::optional<std::string> AskSavePath(const std::string& startFolder,
                                                 const std::string& filter) = 0;
};

// Where the graph's picture goes: a file, or a printer.
class PictureDialogs {
 public:
  struct Choice {
    std::string path;  // local 8-bit
    int filter = 0;    // index of the filter chosen, from 0
  };
  virtual ~PictureDialogs() = default;
  // A save dialog with several filters ("Рисунок PNG|*.png|Документ PDF|*.pdf");
  // nullopt when cancelled.
  virtual std::optional<Choice> AskPicturePath(const std::string& startFolder, const std::string& filter) = 0;
  // The standard print dialog, which sets up the printer; false when cancelled.
  virtual bool AskPrinter(QPrinter& printer) = 0;
};

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  virtual void Open(const std::string& url) = 0;
};

}  // namespace plotter
