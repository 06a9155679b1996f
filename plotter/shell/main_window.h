// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMainWindow>
#include <chrono>
#include <memory>
#include <string>

#include "plotter/project/file_commands.h"
#include "plotter/render/render.h"
#include "plotter/state/plot_state.h"
#include "plotter/toolkit/seams.h"

class QAction;
class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPrinter;
class QPushButton;
class QToolButton;

namespace plotter {
class BackgroundDrawing;
class FormulaBox;
class GraphView;
}

// The main window `Form2`: it owns the plot state and wires every control
// to the render, navigation and project layers.
class TForm2 : public QMainWindow, private plotter::FileCommandsHost {
  Q_OBJECT

 public:
  // The boxes and dialogs are injected so that tests can record them.
  TForm2(plotter::MessageBoxes& boxes, plotter::FileDialogs& dialogs, QWidget* parent = nullptr);
  ~TForm2() override;

  // The separator of numbers that are only shown; the locale's by default.
  void SetDecimalSeparator(char separator) { decimalSeparator_ = separator; }
  // The window that "О программе" shows modally; none by default.
  void SetAboutWindow(QDialog* about) { about_ = about; }
  // The save and print dialogs of the graph's menu; without them its
  // "Сохранить рисунок…" and "Печать…" do nothing.
  void SetPictureDialogs(plotter::PictureDialogs* dialogs) { pictureDialogs_ = dialogs; }

  plotter::PlotState& State() { return state_; }
  const plotter::PlotState& State() const { return state_; }
  plotter::GraphView& Graph() { return *graph_; }
  const plotter::RenderState& Render() const { return render_; }
  const plotter::KeptFormulas& Kept() const { return *kept_; }

  // How long a drawing may hold the window before its curves go on in the
  // background (zero: always in the background).
  void SetDrawingBudget(std::chrono::milliseconds budget);
  // Whether curves are being drawn in the background now.
  bool DrawingInBackground() const;

  // Handlers, named after control and event.
  void FormCreate();
  void FormResize();
  void FuncChange();
  void ItemsChange();
  void BuildBClick();
  void ClearBClick();
  void GraphPaint();
  void Redraw();
  void GraphClick();
  void GraphMouseMove(int x, int y);
  void SpeedButton1Click();
  void SpeedButton2Click();
  void SpeedButton3Click();
  void SpeedButton4Click();
  void SpeedButton5Click();
  void SpeedButton6Click();
  void SpeedButton7Click();
  void SpeedButton8Click();
  void SpeedButton9Click();
  void SpeedButton10Click();
  void SpeedButton11Click();
  void SpeedButton12Click();
  void Button1Click();
  void Button2Click();
  void N2Click();
  void N3Click();
  void N4Click();
  void N5Click();
  void N6Click();
  void N7Click();
  // The graph's own menu on the right button, and its three items.
  void GraphMenu(const QPoint& globalPos);
  void CopyPictureClick();
  void SavePictureClick();
  void PrintPictureClick();

  // The program's own folder with its trailing separator (local 8-bit).
  static std::string ProgramFolder();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  // FileCommandsHost
  void SetCaption(const std::string& utf8) override;
  void SetFuncText(const std::string& cp1251) override;
  int ChosenSlot() const override;
  void ClearGraph() override;

  enum class DrawCause { Program, Paint };
  void BuildControls();
  void BuildMenu();
  void BuildGraphMenu();
  QToolButton* AddSpeedButton(QWidget* group, const char* name, int left, int top, void (TForm2::*handler)());
  void PlotAndReport(DrawCause cause);
  void ReportDrawn(const plotter::PlotOutcome& outcome, DrawCause cause);
  void ShowErrorAfterModal(int epoch);
  bool ModalOpen() const;
  // Counts a command that opens a modal window, for as long as it runs.
  class ModalScope {
   public:
    explicit ModalScope(int& count) : count_(count) { ++count_; }
    ~ModalScope() { --count_; }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

   private:
    int& count_;
  };
  void ApplyZoomOutRule();
  void SetLabelText(QLabel* label, const QString& text);
  plotter::FileCommandContext FileContext();

  plotter::PlotState state_;
  plotter::RenderState render_;
  // The compiled forms of the slots, kept while their texts stay.
  std::shared_ptr<plotter::KeptFormulas> kept_ = std::make_shared<plotter::KeptFormulas>();
  std::unique_ptr<plotter::BackgroundDrawing> drawing_;
  plotter::MessageBoxes& boxes_;
  plotter::FileDialogs& dialogs_;
  QDialog* about_ = nullptr;
  plotter::PictureDialogs* pictureDialogs_ = nullptr;
  std::unique_ptr<QPrinter> printer_;  // made at the first print, kept with the user's choices
  char decimalSeparator_;
  std::string startFolder_;
  QSize placedFor_;  // the outer size the controls were last placed for
  bool inGraphPaint_ = false;  // GraphPaint is drawing: no modal box opens now
  int drawingEpoch_ = 0;       // counts the drawings the program itself started
  int modalCommands_ = 0;      // commands that have opened a modal window and not yet ended

  plotter::GraphView* graph_ = nullptr;
  QLabel* label3_ = nullptr;
  plotter::FormulaBox* func_ = nullptr;
  QPushButton* buildB_ = nullptr;
  QPushButton* clearB_ = nullptr;
  QComboBox* items_ = nullptr;
  QGroupBox* mash_ = nullptr;
  QGroupBox* navigation_ = nullptr;
  QGroupBox* view_ = nullptr;
  QGroupBox* inform_ = nullptr;
  QToolButton* speedButton2_ = nullptr;
  QPushButton* button2_ = nullptr;
  QLineEdit* edit1_ = nullptr;
  QLabel* coordinat_ = nullptr;
  QLabel* label2_ = nullptr;
  QMenu* graphMenu_ = nullptr;
};
