// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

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

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  virtual void Open(const std::string& url) = 0;
};

}  // namespace plotter
