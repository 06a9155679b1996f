// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPoint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plotter/shell/formula_box.h"
#include "plotter/shell/graph_view.h"
#include "plotter/shell/main_window.h"
#include "plotter/toolkit/seams.h"

namespace plotter::testing {

class RecordingBoxes : public MessageBoxes {
 public:
  void ShowError(const std::string& text) override { shown.push_back(text); }
  std::vector<std::string> shown;
};

struct DialogCall {
  std::string startFolder;
  std::string filter;
};

// Answers the dialogs from queues; an empty queue answers "cancelled".
class ScriptedDialogs : public FileDialogs {
 public:
  std::optional<std::string> AskOpenPath(const std::string& startFolder, const std::string& filter) override {
    openCalls.push_back({startFolder, filter});
    return Next(openAnswers);
  }
  std::optional<std::string> AskSavePath(const std::string& startFolder, const std::string& filter) override {
    saveCalls.push_back({startFolder, filter});
    return Next(saveAnswers);
  }
  std::deque<std::optional<std::string>> openAnswers;
  std::deque<std::optional<std::string>> saveAnswers;
  std::vector<DialogCall> openCalls;
  std::vector<DialogCall> saveCalls;

 private:
  static std::optional<std::string> Next(std::deque<std::optional<std::string>>& answers) {
    if (answers.empty()) return std::nullopt;
    auto answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

inline constexpr const char* kBadFormulaText = "Неправильно составлена функция";

// The main window on screen (offscreen platform), shown numbers with a comma.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  template <typename T>
  T* Find(const char* name) {
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    if (!found) ADD_FAILURE() << "no control " << name;
    return found;
  }

  // The frame counts in the window's size: the graph follows the outer size.
  QSize Outer() const { return window->frameGeometry().size(); }
  // Resizes so that the outer size grows by (dw, dh), and lets the events run.
  void GrowBy(int dw, int dh);
  void Click(const char* name);
  void ClickGraph(QPoint at);
  void MoveOverGraph(QPoint at);
  void TypeFormula(int slot, const QString& text);
  // Types text a key at a time, letters outside Latin-1 included.
  static void TypeInto(QWidget* widget, const QString& text);
  void ProcessEvents();
  QImage GraphImage() { return window->Graph().Image(); }
  int CountPixels(QRgb colour);
  // The colour within one pixel of `at`: samples fall on whole pixels only.
  bool ColourNear(QPoint at, QRgb colour);
  // Pixel of the graph point (x, y) at the current view.
  QPoint PixelOf(double x, double y) const;

  RecordingBoxes boxes;
  ScriptedDialogs dialogs;
  std::unique_ptr<TForm2> window;
};

inline constexpr QRgb kRed = 0xffff0000;
inline constexpr QRgb kBlue = 0xff0000ff;

}  // namespace plotter::testing
