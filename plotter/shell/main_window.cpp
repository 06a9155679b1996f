// SPDX-License-Identifier: GPL-3.0-or-later
#include "plotter/shell/main_window.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <initializer_list>

#include "common/text_cell.h"
#include "plotter/export/picture.h"
#include "plotter/export/picture_file.h"
#include "plotter/export/print_picture.h"
#include "plotter/navigation/navigation.h"
#include "plotter/shell/background_drawing.h"
#include "plotter/shell/cp1251_text.h"
#include "plotter/shell/formula_box.h"
#include "plotter/shell/graph_view.h"
#include "plotter/shell/qt_seams.h"
#include "plotter/shell/start_folder.h"
#include "plotter/toolkit/raster_canvas.h"

// The icons live in a static library; their resource must be registered by hand.
static void InitIconResource() {
  // The lambda initialises a function-local static, so the resource is registered once however
  // many windows are built. This function stands outside the namespaces because Q_INIT_RESOURCE
  // declares a global function and cannot be used inside one.
  static const bool done = [] {
    Q_INIT_RESOURCE(plotter_icons);
    return true;
  }();
  (void)done;
}

namespace {

constexpr const char* kBadFormula = plotter::kBadFormulaMessage;
// How often a box that waits for a modal window looks whether it has closed.
constexpr std::chrono::milliseconds kModalPoll{20};

// Rows of the slot list at the designed item height; the style's own
// delegate still paints them, so they look like every other list.
class FixedRowDelegate : public QAbstractItemDelegate {
 public:
  // The styled delegate stays the property of whoever made it. It is held through a QPointer,
  // which turns null when that delegate is deleted, so both overrides test it before use.
  FixedRowDelegate(QAbstractItemDelegate* styled, int rowHeight, QObject* parent)
      : QAbstractItemDelegate(parent), styled_(styled), rowHeight_(rowHeight) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (styled_) styled_->paint(painter, option, index);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The width is the style's own answer, so long entries still measure as usual, and the height
    // is replaced by the fixed one. With the style's delegate gone, the width falls back to that
    // of the offered rectangle.
    return QSize(styled_ ? styled_->sizeHint(option, index).width() : option.rect.width(), rowHeight_);
  }

 private:
  QPointer<QAbstractItemDelegate> styled_;
  int rowHeight_;
};

// What a screen reader says for each control, in the pupil's language; set
// once, they change no pixel (and no tooltip: the design has no hints).
void NameForScreenReaders(QWidget* client) {
  static const struct {
    const char* control;
    const char* name;
    const char* description;
  } names[] = {
      {"Graph", "График",
       "Координатная плоскость с графиками функций y1–y10. Щелчок выполняет выбранное действие: "
       "увеличение, уменьшение, перенос точки в середину или выбор точки"},
      {"Func", "Формула", "Формула функции, выбранной в списке слева"},
      {"Items", "Номер функции", "Какую из десяти функций, y1–y10, показывает поле формулы"},
      {"BuildB", "Строить графики", "Строит графики всех введённых функций"},
      {"ClearB", "Очистить график", "Стирает графики, оставляя сетку и оси"},
      {"Mash", "Масштабирование", nullptr},
      {"Navigation", "Навигация", nullptr},
      {"View", "Вид", nullptr},
      {"Inform", "Информация", nullptr},
      {"Button1", "Серединная точка", "Следующий щелчок по графику переносит эту точку в середину"},
      {"Edit1", "Точность построения", "Число шагов по оси x; пусто означает 1000"},
  };
  // Controls are found by object name, at any depth below the client, so this must run after they
  // have been created and named. A name that finds nothing is passed over, and a null description
  // leaves the control without one.
  for (const auto& entry : names) {
    auto* control = client->findChild<QWidget*>(QLatin1String(entry.control));
    if (!control) continue;
    control->setAccessibleName(QString::fromUtf8(entry.name));
    if (entry.description) control->setAccessibleDescription(QString::fromUtf8(entry.description));
  }
}

// The name tells what a press will do, not what is shown now: with trigonometric marks on, it
// offers the ordinary ones. It also spells out in full what the button's caption shortens.
QString TrigMarksButtonName(bool trig) {
  return trig ? QStringLiteral("Обычная разметка") : QStringLiteral("Тригонометрическая разметка");
}

// A label's name is what it shows, said as a sentence; the design's
// placeholder text, its own name, gives way to what the label is for.
QString LabelName(const QLabel* label, const QString& text) {
  // The object name serves as the mark of a placeholder: BuildControls first gives "coordinat" and
  // "Label2" a text equal to their own names. Renaming either label without its first text would
  // make the placeholder be read aloud.
  const QString name = label->objectName();
  if (name == QLatin1String("coordinat"))
    return text == name ? QStringLiteral("Положение указателя")
                        : QStringLiteral("Положение указателя: ") + text.simplified();
  if (text == name) return QStringLiteral("Масштаб и точность");
  // Works on a copy because replace() changes the string in place. Line breaks become commas
  // before simplified() runs, which would otherwise turn them into plain spaces: "a\nb" is read as
  // "a, b".
  return QString(text).replace(QLatin1Char('\n'), QStringLiteral(", ")).simplified();
}

// One past the last pixel, unlike QRect::right(), which is one less: a widget at x 10 with width
// 41 gives 51. Adding 3 to the result therefore leaves a gap of exactly 3 pixels.
int Right(const QWidget* w) { return w->x() + w->width(); }
int Bottom(const QWidget* w) { return w->y() + w->height(); }

struct MenuItem {
  const char* name;
  const char* caption;
  void (TForm2::*handler)();
};

// Adds the items to the menu, each with its object name and its handler.
void AddMenuItems(QMenu* menu, TForm2* window, std::initializer_list<MenuItem> items) {
  // The object name is separate from the visible caption, so the action can still be found by name
  // when the caption changes. The checked flag that triggered() carries is dropped, since the
  // handlers take no argument.
  for (const MenuItem& item : items) {
    QAction* action = menu->addAction(QString::fromUtf8(item.caption));
    action->setObjectName(QString::fromLatin1(item.name));
    QObject::connect(action, &QAction::triggered, window, item.handler);
  }
}

}  // namespace

// The order of the calls matters. The icon resource comes before the speed buttons that load from
// it, the controls before the background drawing that takes the graph, and FormCreate last because
// it places finished controls and reads their sizes.
TForm2::TForm2(plotter::MessageBoxes& boxes, plotter::FileDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), boxes_(boxes), dialogs_(dialogs), decimalSeparator_(plotter::LocaleDecimalSeparator()) {
  InitIconResource();
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("Curvenest- New*"));
  setFont(plotter::RasterCanvas::WindowFont());
  BuildMenu();
  BuildControls();
  BuildGraphMenu();
  drawing_ = std::make_unique<plotter::BackgroundDrawing>(*graph_, *this);
  drawing_->SetHold([this] { return ModalOpen(); });
  move(256, 115);
  // The menu bar lies inside the main window's own area, so its height is added to leave 509
  // pixels for the client below it.
  resize(554, 509 + menuBar()->sizeHint().height());
  FormCreate();
}

TForm2::~TForm2() = default;

// With the budget set to kNoLimit, PlotAndReport draws the curves on the spot and starts nothing
// in the background.
void TForm2::SetDrawingBudget(std::chrono::milliseconds budget) { drawing_->SetBudget(budget); }

bool TForm2::DrawingInBackground() const { return drawing_->Running(); }

void TForm2::BuildMenu() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));
  QMenu* file = bar->addMenu(QStringLiteral("Файл"));
  file->setObjectName(QStringLiteral("N1"));
  // A menu and the action that opens it are two objects. Both get the name, so a search by either
  // type finds it.
  file->menuAction()->setObjectName(QStringLiteral("N1"));
  AddMenuItems(file, this,
               {
                   {"N2", "Создать", &TForm2::N2Click},
                   {"N3", "Открыть", &TForm2::N3Click},
                   {"N4", "Сохранить", &TForm2::N4Click},
                   {"N5", "Сохранить как...", &TForm2::N5Click},
               });
  file->addSeparator()->setObjectName(QStringLiteral("N8"));
  QAction* exit = file->addAction(QStringLiteral("Выход"));
  exit->setObjectName(QStringLiteral("N7"));
  connect(exit, &QAction::triggered, this, &TForm2::N7Click);
  QAction* about = bar->addAction(QStringLiteral("О программе"));
  about->setObjectName(QStringLiteral("N6"));
  connect(about, &QAction::triggered, this, &TForm2::N6Click);
}

// Builds a 33 by 33 button and picks its picture and spoken name from the table by object name. A
// name that is not in the table still gives a working button, but without picture or spoken name,
// so a new button needs a row here.
QToolButton* TForm2::AddSpeedButton(QWidget* group, const char* name, int left, int top, void (TForm2::*handler)()) {
  // The picture, and what a screen reader says for the button that has no caption.
  static const struct {
    const char* button;
    const char* icon;
    const char* name;
  } icons[] = {
      {"SpeedButton1", "zoom_in", "Увеличить"},
      {"SpeedButton2", "zoom_out", "Уменьшить"},
      {"SpeedButton3", "zoom_reset", "Масштаб 1:1"},
      {"SpeedButton4", "arrow_up", "Вверх"},
      {"SpeedButton5", "disc", "Начало координат"},
      {"SpeedButton6", "arrow_right", "Вправо"},
      {"SpeedButton7", "arrow_down", "Вниз"},
      {"SpeedButton8", "arrow_left", "Влево"},
      {"SpeedButton9", "axes_centre", "Оси в центре"},
      {"SpeedButton10", "axes_lower_left", "Оси в левом нижнем углу"},
      {"SpeedButton11", "axes_middle_left", "Оси у левого края"},
      {"SpeedButton12", "pointer", "Выбор точки"},
  };
  auto* button = new QToolButton(group);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(left, top, 33, 33);
  button->setIconSize(QSize(24, 24));
  button->setFocusPolicy(Qt::NoFocus);  // speed buttons never take the focus
  for (const auto& entry : icons) {
    // Compares the characters, since two equal literals need not share an address.
    if (qstrcmp(entry.button, name) != 0) continue;
    button->setIcon(QIcon(QStringLiteral(":/plotter/icons/%1.svg").arg(QString::fromLatin1(entry.icon))));
    button->setAccessibleName(QString::fromUtf8(entry.name));
  }
  connect(button, &QToolButton::clicked, this, handler);
  return button;
}

void TForm2::BuildControls() {
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("Client"));
  setCentralWidget(client);

  graph_ = new plotter::GraphView(client);
  graph_->setObjectName(QStringLiteral("Graph"));
  // This size and the ones below are starting values. FormCreate and FormResize then move the
  // controls, yet they keep some widths and heights from here, such as the 140 pixels of the group
  // boxes.
  graph_->setGeometry(64, 80, 105, 105);
  graph_->SetCanvasFont(plotter::RasterCanvas::WindowFont());
  graph_->SetPaintHandler([this] { GraphPaint(); });
  connect(graph_, &plotter::GraphView::clicked, this, &TForm2::GraphClick);
  connect(graph_, &plotter::GraphView::pointerMoved, this, &TForm2::GraphMouseMove);

  label3_ = new CellLabel(client);
  label3_->setObjectName(QStringLiteral("Label3"));
  label3_->setGeometry(11, 455, 99, 13);
  // The object name must be set before this call, because LabelName chooses the spoken name by it.
  SetLabelText(label3_, QStringLiteral("Выбранная точка - "));

  func_ = new plotter::FormulaBox(client);  // no length limit; lays out only what it shows
  func_->setObjectName(QStringLiteral("Func"));
  func_->setGeometry(48, 8, 121, 21);
  // FuncChange reads the slot from items_, which is created further down, so the box must not
  // change its text before then.
  connect(func_, &plotter::FormulaBox::textChanged, this, &TForm2::FuncChange);

  buildB_ = new QPushButton(QStringLiteral("Строить!"), client);
  buildB_->setObjectName(QStringLiteral("BuildB"));
  buildB_->setGeometry(406, 8, 65, 25);
  connect(buildB_, &QPushButton::clicked, this, &TForm2::BuildBClick);

  clearB_ = new QPushButton(QStringLiteral("Очистить"), client);
  clearB_->setObjectName(QStringLiteral("ClearB"));
  clearB_->setGeometry(406, 39, 65, 25);
  connect(clearB_, &QPushButton::clicked, this, &TForm2::ClearBClick);

  items_ = new QComboBox(client);
  items_->setObjectName(QStringLiteral("Items"));
  items_->setEditable(false);
  items_->setGeometry(1, 8, 41, 21);
  // Item i of the list is slot i of state_.Formulas, both counted from 0: "y1" is index 0 and
  // "y10" is index 9. FuncChange and ItemsChange use the list index directly, so the entries must
  // keep this order.
  for (int i = 1; i <= plotter::kSlotCount; ++i) items_->addItem(QStringLiteral("y%1").arg(i));
  items_->setCurrentIndex(0);
  // Set on the view itself: the combo box would delete the style's delegate.
  items_->view()->setItemDelegate(new FixedRowDelegate(items_->itemDelegate(), 13, items_));
  // Connected after the list is filled and its first entry chosen, so that building the list does
  // not run ItemsChange.
  connect(items_, &QComboBox::currentIndexChanged, this, &TForm2::ItemsChange);

  mash_ = new QGroupBox(QStringLiteral("Масштабирование"), client);
  mash_->setObjectName(QStringLiteral("Mash"));
  mash_->setGeometry(406, 70, 140, 66);
  AddSpeedButton(mash_, "SpeedButton1", 11, 24, &TForm2::SpeedButton1Click);
  AddSpeedButton(mash_, "SpeedButton3", 54, 24, &TForm2::SpeedButton3Click);
  speedButton2_ = AddSpeedButton(mash_, "SpeedButton2", 95, 24, &TForm2::SpeedButton2Click);

  navigation_ = new QGroupBox(QStringLiteral("Навигация"), client);
  navigation_->setObjectName(QStringLiteral("Navigation"));
  navigation_->setGeometry(406, 142, 140, 161);
  AddSpeedButton(navigation_, "SpeedButton4", 54, 20, &TForm2::SpeedButton4Click);
  AddSpeedButton(navigation_, "SpeedButton12", 95, 20, &TForm2::SpeedButton12Click);
  AddSpeedButton(navigation_, "SpeedButton8", 15, 57, &TForm2::SpeedButton8Click);
  AddSpeedButton(navigation_, "SpeedButton5", 54, 57, &TForm2::SpeedButton5Click);
  AddSpeedButton(navigation_, "SpeedButton6", 95, 57, &TForm2::SpeedButton6Click);
  AddSpeedButton(navigation_, "SpeedButton7", 54, 95, &TForm2::SpeedButton7Click);
  auto* button1 = new QPushButton(QStringLiteral("Серединная точка"), navigation_);
  button1->setObjectName(QStringLiteral("Button1"));
  button1->setGeometry(11, 133, 117, 25);
  connect(button1, &QPushButton::clicked, this, &TForm2::Button1Click);

  view_ = new QGroupBox(QStringLiteral("Вид"), client);
  view_->setObjectName(QStringLiteral("View"));
  view_->setGeometry(406, 306, 140, 119);
  auto* label1 = new CellLabel(view_);
  label1->setObjectName(QStringLiteral("Label1"));
  label1->setGeometry(12, 22, 51, 13);
  SetLabelText(label1, QStringLiteral("Точность:"));
  edit1_ = new QLineEdit(view_);
  edit1_->setObjectName(QStringLiteral("Edit1"));
  edit1_->setGeometry(67, 19, 62, 21);
  button2_ = new QPushButton(QStringLiteral("Тригоном.разметка"), view_);
  button2_->setObjectName(QStringLiteral("Button2"));
  button2_->setGeometry(11, 46, 117, 25);
  connect(button2_, &QPushButton::clicked, this, &TForm2::Button2Click);
  AddSpeedButton(view_, "SpeedButton9", 11, 77, &TForm2::SpeedButton9Click);
  AddSpeedButton(view_, "SpeedButton10", 53, 77, &TForm2::SpeedButton10Click);
  AddSpeedButton(view_, "SpeedButton11", 95, 77, &TForm2::SpeedButton11Click);

  inform_ = new QGroupBox(QStringLiteral("Информация"), client);
  inform_->setObjectName(QStringLiteral("Inform"));
  inform_->setGeometry(159, 306, 241, 73);
  coordinat_ = new CellLabel(inform_);
  coordinat_->setObjectName(QStringLiteral("coordinat"));
  coordinat_->setGeometry(10, 19, 45, 13);
  SetLabelText(coordinat_, QStringLiteral("coordinat"));
  label2_ = new CellLabel(inform_);
  label2_->setObjectName(QStringLiteral("Label2"));
  label2_->setGeometry(10, 33, 31, 13);
  SetLabelText(label2_, QStringLiteral("Label2"));

  // Tab order of the design: formula box, the two buttons, the slot chooser,
  // then the controls of the group boxes in their order.
  setTabOrder(func_, buildB_);
  // setTabOrder places its second widget right after its first, so the pairs must form an unbroken
  // chain in this order. The speed buttons are left out because they take no focus.
  setTabOrder(buildB_, clearB_);
  setTabOrder(clearB_, items_);
  setTabOrder(items_, button1);
  setTabOrder(button1, edit1_);
  setTabOrder(edit1_, button2_);
  func_->setFocus();
  NameForScreenReaders(client);
  // Named apart from the table because this name changes with the marks; Button2Click sets it
  // again at each toggle.
  button2_->setAccessibleName(TrigMarksButtonName(false));
}

void TForm2::SetLabelText(QLabel* label, const QString& text) {
  // A label does not grow with its text by itself, so it is resized at once, or a longer text
  // would be cut off. The spoken name is renewed with it, so that a screen reader never gets an
  // older value than the eye.
  label->setText(text);
  label->adjustSize();
  label->setAccessibleName(LabelName(label, text));
}

// ---- placement -------------------------------------------------------------

void TForm2::FormCreate() {
  // These are the values of a 1:1 view with the zoom-out button off. They must be in place before
  // the first paint, since the grid is drawn from them.
  state_.ScaleX = 20;
  state_.ScaleY = 20;
  state_.ShiftX = 0;
  state_.ShiftY = 0;
  graph_->move(10, 40);
  items_->move(10, 10);
  // Placement runs from left to right and from top to bottom, each control measured from one
  // already placed. With the designed sizes, the list ends at 51, the formula box starts at 54 and
  // ends at 175, and the Build button starts at 178.
  func_->move(Right(items_) + 3, 10);
  buildB_->setGeometry(Right(func_) + 3, func_->y(), buildB_->width(), func_->height());
  clearB_->setGeometry(Right(buildB_) + 1, func_->y(), clearB_->width(), func_->height());
  mash_->move(buildB_->x(), graph_->y());
  navigation_->move(buildB_->x(), Bottom(mash_) + 3);
  view_->move(buildB_->x(), Bottom(navigation_) + 3);
  inform_->setGeometry(buildB_->x(), Bottom(view_) + 3, view_->width(), 70);
  startFolder_ = plotter::ProjectStartFolder(ProgramFolder(), plotter::HomeFolder());  // of every file dialog
  label3_->move(graph_->x(), Bottom(graph_));
  // The scale was set to 20 above, so zooming out starts disabled; later ApplyZoomOutRule decides.
  if (state_.ScaleX == 20) speedButton2_->setEnabled(false);
}

// Places everything from the outer size and the controls' fixed sizes, so running it again for the
// same size changes nothing. That is why the resize, show and move handlers can all call it
// freely.
void TForm2::FormResize() {
  // The outer size counts the frame, the caption and the menu bar.
  const QSize outer = frameGeometry().size();
  // Remembered for moveEvent, which places the controls again when the outer size has become a
  // different one.
  placedFor_ = outer;
  // Example: an outer width of 562 leaves 562 - 140 - 25 = 397 for the graph, which spans 10 to
  // 407. The side column then starts at 410 and ends at 550. A window narrower than that sum gives
  // 0 instead of a negative width.
  const int graphWidth = std::max(0, outer.width() - navigation_->width() - 25);
  // Four fifths of the outer height, with the fraction cut off: 561 gives 448.8 and so 448.
  const int graphHeight = static_cast<int>(outer.height() * 0.8);
  graph_->resize(graphWidth, std::max(0, graphHeight));
  // The list, the gap of 3 and the formula box together are as wide as the graph, so both end in
  // the same column. For a graph of 397 and a list of 41 the box gets 353, from 54 to 407.
  func_->setGeometry(Right(items_) + 3, func_->y(), std::max(0, graph_->width() - items_->width() - 3),
                     func_->height());
  buildB_->setGeometry(Right(func_) + 3, func_->y(), buildB_->width(), func_->height());
  clearB_->setGeometry(Right(buildB_) + 1, func_->y(), clearB_->width(), func_->height());
  mash_->move(buildB_->x(), graph_->y());
  navigation_->move(buildB_->x(), Bottom(mash_) + 3);
  view_->move(buildB_->x(), Bottom(navigation_) + 3);
  inform_->setGeometry(buildB_->x(), Bottom(view_) + 3, view_->width(), 70);
  label3_->move(graph_->x(), Bottom(graph_));
}

void TForm2::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  FormResize();
}

void TForm2::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  FormResize();
}

void TForm2::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  // A window manager adds its frame after the first show, without resizing
  // the client: the outer size has changed all the same.
  if (frameGeometry().size() != placedFor_) FormResize();
}

std::string TForm2::ProgramFolder() {
  // The folder is returned as bytes in the file system's encoding, with the closing slash that
  // applicationDirPath() leaves out.
  return QFile::encodeName(QCoreApplication::applicationDirPath() + QLatin1Char('/')).toStdString();
}

// ---- formulas and drawing --------------------------------------------------

void TForm2::FuncChange() {
  // Every edit goes straight into the chosen slot, so drawings read state_ and never the box. An
  // empty list would report -1, which must not be used as an index.
  const int slot = items_->currentIndex();
  if (slot >= 0 && slot < plotter::kSlotCount)
    plotter::StoreCp1251(*func_, state_.Formulas[static_cast<std::size_t>(slot)]);
}

void TForm2::ItemsChange() {
  // The list already reports the new slot here. If setting the text makes the box report a change,
  // FuncChange therefore writes it back to the slot it came from and not over the one just left.
  const int slot = items_->currentIndex();
  if (slot >= 0 && slot < plotter::kSlotCount)
    func_->setText(plotter::FromCp1251(state_.Formulas[static_cast<std::size_t>(slot)]));
}

// Draws the curves over what the canvas holds, so the caller must first have cancelled the running
// drawing and drawn the grid or cleared the graph. On return the curves may be on the canvas
// already or still be on their way from the background.
void TForm2::PlotAndReport(DrawCause cause) {
  std::string precision = edit1_->text().toStdString();
  if (!plotter::HasCurvesToDraw(state_) || drawing_->Budget() == plotter::BackgroundDrawing::kNoLimit) {
    // No curve to evaluate, or no limit: drawn on the spot.
    const plotter::PlotOutcome outcome =
        plotter::PlotCurves(state_, render_, graph_->CanvasForDrawing(), precision, decimalSeparator_,
                            nullptr, kept_.get());
    const QString shown = QString::fromStdString(precision);
    // Written only when it differs, since setText() would move the caret to the end and drop the
    // undo history of the box.
    if (edit1_->text() != shown) edit1_->setText(shown);
    ReportDrawn(outcome, cause);
    return;
  }
  // The first step of the curves, taken here: text typed into the box while
  // they are drawn is kept for the next drawing.
  state_.Precision = plotter::PrecisionFromText(precision);
  const QString shown = QString::number(state_.Precision);
  if (edit1_->text() != shown) edit1_->setText(shown);
  // The canvas goes along with the grid already on it, so the finished picture can replace the
  // graph's own as a whole. The window stays usable meanwhile and may change state_.
  plotter::DrawingSnapshot snapshot{state_, render_, graph_->RasterForDrawing(), precision, decimalSeparator_,
                                    kept_};
  drawing_->Start(std::move(snapshot), [this, cause](plotter::DrawingSnapshot& drawn,
                                                     const plotter::PlotOutcome& outcome, bool withinBudget) {
    // The project may have been edited while the curves were drawn, so state_ is not overwritten
    // as a whole, as render_ is.
    plotter::TakeDrawnFields(state_, std::move(drawn.state));
    render_ = std::move(drawn.render);
    const bool fits = graph_->TakePicture(drawn.canvas);
    // Within the budget nothing has to be shown here: Redraw and BuildBClick call ShowDrawn after
    // PlotAndReport, and a paint goes on to show the canvas itself. The original cause still
    // holds, so an error found in a paint is still put off.
    if (withinBudget) {
      ReportDrawn(outcome, cause);
      return;
    }
    // When the graph has been resized meanwhile, the picture is refused and nothing is shown; the
    // paint that follows the resize draws anew.
    if (fits) graph_->ShowDrawn();
    ReportDrawn(outcome, DrawCause::Program);  // after the paint handler: the box opens at once
  });
}

void TForm2::ReportDrawn(const plotter::PlotOutcome& outcome, DrawCause cause) {
  // The label is updated before the test for an abandoned drawing, so it also changes when the
  // curves were broken off. Without a value it keeps its text.
  if (outcome.InfoLabel) SetLabelText(label2_, QString::fromStdString(*outcome.InfoLabel));
  if (!outcome.Abandoned) return;
  // The cause alone is not enough. GraphPaint can complete an earlier background drawing, which
  // reports itself as caused by the program although a paint is in progress; inGraphPaint_ catches
  // that case.
  if (cause == DrawCause::Paint || inGraphPaint_) {
    // No modal box inside a paint handler: it opens right after the paint.
    const int epoch = drawingEpoch_;
    // The epoch is copied now and compared when the timer fires. With the window as context, the
    // call is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this, epoch] { ShowErrorAfterModal(epoch); });
  } else {
    graph_->ShowDrawn();  // the curves drawn before the error show behind the box
    boxes_.ShowError(kBadFormula);
  }
}

// A box that would open over a modal dialog or box of the program waits
// until that closes; when the dialog meanwhile started another drawing (Open,
// New), it is dropped as the drawing it came from.
void TForm2::ShowErrorAfterModal(int epoch) {
  // Redraw, BuildBClick and ClearGraph raise the epoch: an error queued at 7 is dropped once it is
  // 8. GraphPaint leaves it alone, because it repeats the same drawing and the error still
  // applies.
  if (epoch != drawingEpoch_) return;
  if (ModalOpen()) {
    // Asks again every 20 milliseconds with the same epoch, so a box that waited is still dropped
    // if the drawing was replaced in the meantime.
    QTimer::singleShot(kModalPoll, this, [this, epoch] { ShowErrorAfterModal(epoch); });
    return;
  }
  boxes_.ShowError(kBadFormula);
}

// Every drawing first drops the one still running in the background. One
// that ended while a modal window was open is shown first, as it would have
// been had the window not been there.
void TForm2::GraphPaint() {
  // Puts the old value back when the function ends, also by an exception; a flag left true would
  // put off every later error box.
  const QScopedValueRollback inPaint(inGraphPaint_, true);
  // Must come before Cancel, which would throw the finished outcome away. It can run the
  // completion callback of PlotAndReport, which is why the flag above is set first.
  if (!ModalOpen()) drawing_->CompleteIfFinished();
  drawing_->Cancel();
  plotter::DrawGrid(state_, render_, graph_->CanvasForDrawing(), decimalSeparator_);
  PlotAndReport(DrawCause::Paint);
}

void TForm2::Redraw() {
  // Raised before anything is drawn, so an error still waiting from the previous drawing no longer
  // matches.
  ++drawingEpoch_;
  drawing_->Cancel();
  plotter::ClearGraph(state_, render_, graph_->CanvasForDrawing(), decimalSeparator_);
  PlotAndReport(DrawCause::Program);
  // When the curves go on in the background, this shows the cleared graph until they arrive. After
  // an error it runs once the box has closed, which is why ReportDrawn shows the canvas itself
  // beforehand.
  graph_->ShowDrawn();
}

void TForm2::BuildBClick() {
  ++drawingEpoch_;
  drawing_->Cancel();
  plotter::ClearGraph(state_, render_, graph_->CanvasForDrawing(), decimalSeparator_);
  // The one step that Redraw lacks: the flag is set before PlotAndReport, which consults state_ to
  // decide whether there are curves to draw. ClearBClick takes it back.
  state_.Plotted = true;
  PlotAndReport(DrawCause::Program);
  graph_->ShowDrawn();
}

void TForm2::ClearBClick() {
  state_.Plotted = false;
  ClearGraph();
}

// Leaves Plotted as it is, unlike ClearBClick, which resets it first.
void TForm2::ClearGraph() {
  ++drawingEpoch_;
  drawing_->Cancel();
  // The namespace must be written out: inside the class, the plain name would find the member
  // function and not the free one.
  plotter::ClearGraph(state_, render_, graph_->CanvasForDrawing(), decimalSeparator_);
  graph_->ShowDrawn();
}

// ---- navigation ------------------------------------------------------------

void TForm2::ApplyZoomOutRule() { speedButton2_->setEnabled(plotter::ZoomOutEnabled(state_)); }

// The click signal carries no position, so ApplyGraphClick has to work from what PointerMoved last
// left in state_. The graph reports moves without a pressed button too, which keeps that position
// current.
void TForm2::GraphClick() {
  if (plotter::ApplyGraphClick(state_)) Redraw();
  // Applied whether or not the click led to a redraw, so the button follows the state in both
  // cases.
  ApplyZoomOutRule();
}

void TForm2::GraphMouseMove(int x, int y) {
  const plotter::PointerReadout readout = plotter::PointerMoved(state_, x, y, decimalSeparator_);
  SetLabelText(coordinat_, QString::fromStdString(readout.Coordinat));
  // Without a value the label keeps the text it last had.
  if (readout.Label3) SetLabelText(label3_, QString::fromStdString(*readout.Label3));
}

// Arming changes no pixel, so there is no Redraw; the zoom itself happens at the next click on the
// graph.
void TForm2::SpeedButton1Click() {
  plotter::ArmZoomIn(state_);
  ApplyZoomOutRule();
}

void TForm2::SpeedButton2Click() {
  plotter::ArmZoomOut(state_);
  // Can only switch the button off. Switching it on again is left to ApplyZoomOutRule, called
  // after a graph click or after arming a zoom in.
  if (!plotter::ZoomOutEnabled(state_)) speedButton2_->setEnabled(false);
}

void TForm2::SpeedButton3Click() {
  plotter::ResetScale(state_);
  Redraw();
  speedButton2_->setEnabled(false);
}

void TForm2::SpeedButton4Click() {
  // The state changes first and Redraw follows, as in the other navigation handlers, because
  // Redraw takes the view from state_.
  plotter::PanUp(state_);
  Redraw();
}

void TForm2::SpeedButton5Click() {
  plotter::ResetPan(state_);
  Redraw();
}

void TForm2::SpeedButton6Click() {
  plotter::PanRight(state_);
  Redraw();
}

void TForm2::SpeedButton7Click() {
  plotter::PanDown(state_);
  Redraw();
}

void TForm2::SpeedButton8Click() {
  plotter::PanLeft(state_);
  Redraw();
}

void TForm2::SpeedButton9Click() {
  plotter::OriginAtCentre(state_);
  Redraw();
}

void TForm2::SpeedButton10Click() {
  // A corner lies at a different place for each graph size, so the current size in pixels is
  // passed in; the centre needs none.
  plotter::OriginAtLowerLeft(state_, graph_->width(), graph_->height());
  Redraw();
}

void TForm2::SpeedButton11Click() {
  plotter::OriginAtMiddleLeft(state_, graph_->width());
  Redraw();
}

void TForm2::SpeedButton12Click() { plotter::ArmPick(state_); }

void TForm2::Button1Click() { plotter::ArmCentre(state_); }

void TForm2::Button2Click() {
  const bool trig = plotter::ToggleTrigMarks(state_);
  button2_->setText(trig ? QStringLiteral("Обычная разметка") : QStringLiteral("Тригоном.разметка"));
  // Caption and spoken name are set from the same result, so they cannot disagree.
  button2_->setAccessibleName(TrigMarksButtonName(trig));
  Redraw();
}

// ---- File menu -------------------------------------------------------------

plotter::FileCommandContext TForm2::FileContext() {
  return plotter::FileCommandContext{state_, dialogs_, boxes_, *this, startFolder_};
}

void TForm2::N2Click() {
  auto context = FileContext();
  plotter::NewProject(context);
}

void TForm2::N3Click() {
  // Keeps ModalOpen true until the handler returns, not merely while a dialog is on the screen.
  // Without it, a background drawing could be completed between the closing of the dialog and the
  // end of the command.
  const ModalScope modal(modalCommands_);
  auto context = FileContext();
  plotter::OpenProject(context);
}

void TForm2::N4Click() {
  const ModalScope modal(modalCommands_);
  auto context = FileContext();
  plotter::SaveProject(context);
}

void TForm2::N5Click() {
  const ModalScope modal(modalCommands_);
  auto context = FileContext();
  plotter::SaveProjectAs(context);
}

void TForm2::N6Click() {
  const ModalScope modal(modalCommands_);
  // Does nothing until an About window has been set. exec() runs its own event loop, in which
  // timers and drawings go on, hence the scope above.
  if (about_) about_->exec();
}

// A dialog that has closed still holds the outcome of a drawing until the
// command that opened it has ended: only then is it known whether the
// command changed the project.
bool TForm2::ModalOpen() const { return modalCommands_ > 0 || QApplication::activeModalWidget() != nullptr; }

void TForm2::N7Click() { close(); }

void TForm2::SetCaption(const std::string& utf8) { setWindowTitle(QString::fromStdString(utf8)); }

// The text arrives in CP1251, as state_ keeps formulas, while SetCaption takes UTF-8; the two must
// not be mixed up. A change reported by the box is stored in the slot chosen at that moment.
void TForm2::SetFuncText(const std::string& cp1251) { func_->setText(plotter::FromCp1251(cp1251)); }

// Counted from 0, so y1 is 0; -1 would mean that nothing is chosen.
int TForm2::ChosenSlot() const { return items_->currentIndex(); }

// ---- the graph's menu: the picture out of the window ------------------------

void TForm2::BuildGraphMenu() {
  graphMenu_ = new QMenu(this);
  graphMenu_->setObjectName(QStringLiteral("GraphMenu"));
  AddMenuItems(graphMenu_, this,
               {
                   {"CopyPicture", "Копировать рисунок", &TForm2::CopyPictureClick},
                   {"SavePicture", "Сохранить рисунок…", &TForm2::SavePictureClick},
                   {"PrintPicture", "Печать…", &TForm2::PrintPictureClick},
               });
  // The pixels the menu covered are given back as they were: no redraw.
  connect(graphMenu_, &QMenu::aboutToHide, this, [this] { graph_->OwnPopupClosed(graphMenu_->geometry()); });
  connect(graph_, &plotter::GraphView::menuRequested, this, &TForm2::GraphMenu);
}

// The menu changes nothing of the plot state, the click mode or the drawing.
void TForm2::GraphMenu(const QPoint& globalPos) { graphMenu_->popup(globalPos); }

// Copies the canvas, not the screen, so the progress strip painted over it is left out. While
// curves are still being drawn in the background, the copy does not have them yet.
void TForm2::CopyPictureClick() { QGuiApplication::clipboard()->setImage(graph_->Image()); }

void TForm2::SavePictureClick() {
  // Without picture dialogs the command does nothing.
  if (!pictureDialogs_) return;
  const ModalScope modal(modalCommands_);
  // The picture shown now: a drawing that goes on while the dialog is open does not change it.
  const QImage picture = graph_->Image();
  const std::optional<plotter::PictureDialogs::Choice> choice =
      pictureDialogs_->AskPicturePath(startFolder_, plotter::kPictureFilter);
  // An empty choice means that no path was chosen, and nothing is written.
  if (!choice) return;
  // The path comes as bytes in the file system's encoding and is decoded before the extension is
  // looked at. The chosen filter supplies the format for WithPictureExtension.
  const QString path = plotter::WithPictureExtension(QFile::decodeName(QByteArray::fromStdString(choice->path)),
                                                     plotter::FormatOfFilter(choice->filter));
  // The format is read from the final path rather than from the filter, so that the contents match
  // the file's extension. PNG is the fallback when the path tells no format.
  if (!plotter::WritePicture(picture, path, plotter::FormatOfPath(path).value_or(plotter::PictureFormat::Png)))
    boxes_.ShowError(plotter::CannotSavePictureMessage(path).toStdString());
}

void TForm2::PrintPictureClick() {
  if (!pictureDialogs_) return;
  const ModalScope modal(modalCommands_);
  // Taken before the dialog opens, so what is printed is the picture the command was called on.
  const QImage picture = graph_->Image();
  // Made at the first print and then kept, so that settings the dialog leaves in the printer are
  // there again the next time.
  if (!printer_) {
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer_->setDocName(QStringLiteral("Curvenest"));
  }
  // A refusal in the dialog ends the command without a message; the error box is for a print that
  // was attempted and failed.
  if (!pictureDialogs_->AskPrinter(*printer_)) return;
  if (!plotter::PrintPicture(*printer_, picture)) boxes_.ShowError(plotter::kCannotPrintMessage);
}
