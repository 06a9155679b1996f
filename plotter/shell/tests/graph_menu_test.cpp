// SPDX-License-Identifier: GPL-3.0-or-later
// The graph's own menu on the right button: copy, save and print its picture,
// and change nothing else.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QExposeEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <chrono>
#include <deque>
#include <functional>

#include "plotter/export/picture_file.h"
#include "plotter/export/tests/poppler.h"
#include "plotter/render/tests/long_formula.h"
#include "plotter/render/tests/state_equality.h"
#include "plotter/shell/drawing_job.h"
#include "plotter/shell/tests/window_fixture.h"

namespace plotter::testing {
namespace {

using namespace std::chrono_literals;

// Answers the picture's dialogs from queues; an empty queue answers "cancelled".
class ScriptedPictureDialogs : public PictureDialogs {
 public:
  std::optional<Choice> AskPicturePath(const std::string& startFolder, const std::string& filter) override {
    asked.push_back({startFolder, filter});
    if (whileAsked) whileAsked();
    if (paths.empty()) return std::nullopt;
    Choice choice = paths.front();
    paths.pop_front();
    return choice;
  }
  bool AskPrinter(QPrinter& printer) override {
    printers.push_back(&printer);
    if (printerSetups.empty()) return false;
    printerSetups.front()(printer);
    printerSetups.pop_front();
    return true;
  }
  std::deque<Choice> paths;
  std::vector<DialogCall> asked;
  std::function<void()> whileAsked;
  std::deque<std::function<void(QPrinter&)>> printerSetups;
  std::vector<QPrinter*> printers;
};

class GraphMenuTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    window->SetPictureDialogs(&pictures);
    // Dashes and shading: a drawing made again shows another phase of them.
    TypeFormula(0, QStringLiteral(">x/2"));
    Click("BuildB");
  }
  void TearDown() override {
    WindowTest::TearDown();
    EXPECT_TRUE(WaitForDrawingThreads(60s));
  }

  QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
  std::string LocalPath(const char* name) const { return QFile::encodeName(Path(name)).toStdString(); }
  QString LabelText(const char* name) { return Find<QLabel>(name)->text(); }
  // A right press over the graph, as the window system gives it: the press
  // and release of the button and the menu request between them.
  QMenu* RightClickGraph(QPoint at) {
    GraphView& graph = window->Graph();
    QTest::mousePress(&graph, Qt::RightButton, Qt::NoModifier, at);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, graph.mapToGlobal(at));
    QApplication::sendEvent(&graph, &request);
    QTest::mouseRelease(&graph, Qt::RightButton, Qt::NoModifier, at);
    ProcessEvents();
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
  }
  // The window system asks for the pixels of `area` of the window again.
  void Expose(const QRect& area) {
    QExposeEvent expose{QRegion(area)};
    QApplication::sendEvent(window->windowHandle(), &expose);
    ProcessEvents();
  }
  void Choose(QMenu* menu, const char* item) {
    ASSERT_NE(menu, nullptr);
    QAction* action = menu->findChild<QAction*>(QString::fromLatin1(item));
    ASSERT_NE(action, nullptr) << item;
    action->trigger();
    menu->hide();
    ProcessEvents();
  }

  ScriptedPictureDialogs pictures;
  QTemporaryDir dir;
};

TEST_F(GraphMenuTest, OffersCopySaveAndPrintInThatOrder) {
  QMenu* menu = RightClickGraph(QPoint(100, 100));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->objectName(), QStringLiteral("GraphMenu"));
  QStringList captions;
  for (QAction* action : menu->actions()) captions << action->text();
  EXPECT_EQ(captions, (QStringList{QStringLiteral("Копировать рисунок"), QStringLiteral("Сохранить рисунок…"),
                                   QStringLiteral("Печать…")}));
  EXPECT_EQ(menu->geometry().topLeft(), window->Graph().mapToGlobal(QPoint(100, 100)));
  menu->hide();
}

// Opening and closing the menu changes nothing, whatever click is armed; the
// right button never carries out the armed action, nor does a left press
// that the menu took the release of.
TEST_F(GraphMenuTest, OpeningAndClosingChangesNothing) {
  const struct {
    const char* name;
    std::function<void()> arm;
  } modes[] = {
      {"pick, with a pick pending", [this] { ClickGraph(QPoint(150, 150)); }},
      {"zoom in", [this] { Click("SpeedButton1"); }},
      {"zoom out at 40",
       [this] {
         Click("SpeedButton1");
         ClickGraph(QPoint(200, 200));
         Click("SpeedButton2");
       }},
      {"centre", [this] { Click("Button1"); }},
  };
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode.name);
    mode.arm();
    MoveOverGraph(QPoint(120, 90));
    const PlotState state = window->State();
    const RenderState render = window->Render();
    const QImage picture = GraphImage();
    const QString label3 = LabelText("Label3");
    const QString coordinat = LabelText("coordinat");

    QMenu* menu = RightClickGraph(QPoint(120, 90));
    ASSERT_NE(menu, nullptr);
    const QRect covered(window->mapFromGlobal(menu->geometry().topLeft()), menu->size());
    QTest::keyClick(menu, Qt::Key_Escape);
    ProcessEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // The window system gives back the pixels the menu covered.
    Expose(covered);
    // A left press whose release the menu takes is no click either.
    QTest::mousePress(&window->Graph(), Qt::LeftButton, Qt::NoModifier, QPoint(120, 90));
    menu = RightClickGraph(QPoint(120, 90));
    ASSERT_NE(menu, nullptr);
    menu->hide();
    QTest::mouseRelease(&window->Graph(), Qt::LeftButton, Qt::NoModifier, QPoint(120, 90));
    ProcessEvents();

    ExpectSameState(window->State(), state);
    ExpectSameRender(window->Render(), render);
    EXPECT_EQ(DifferingPixels(GraphImage(), picture), 0);
    EXPECT_EQ(LabelText("Label3"), label3);
    EXPECT_EQ(LabelText("coordinat"), coordinat);
    EXPECT_TRUE(boxes.shown.empty());
  }
}

// Only the pixels the menu covered come back unchanged: any other request
// from the window system draws the graph again, as it always did.
TEST_F(GraphMenuTest, OnlyThePixelsUnderTheMenuAreGivenBackUnchanged) {
  QMenu* menu = RightClickGraph(QPoint(120, 90));
  ASSERT_NE(menu, nullptr);
  const QRect covered(window->mapFromGlobal(menu->geometry().topLeft()), menu->size());
  menu->hide();
  ProcessEvents();
  const std::int32_t shading = window->Render().ShadeCounter;
  const QImage picture = GraphImage();
  Expose(covered);
  EXPECT_EQ(window->Render().ShadeCounter, shading);
  EXPECT_EQ(DifferingPixels(GraphImage(), picture), 0);
  Expose(covered.adjusted(0, 0, 1, 0));
  // Drawn again: the shading lines went on from where the last drawing left them.
  EXPECT_NE(window->Render().ShadeCounter, shading);
  EXPECT_GT(DifferingPixels(GraphImage(), picture), 0);
}

TEST_F(GraphMenuTest, CopyPutsTheShownPictureOnTheClipboard) {
  QApplication::clipboard()->clear();
  Choose(RightClickGraph(QPoint(50, 60)), "CopyPicture");
  const QImage copied = QApplication::clipboard()->image();
  EXPECT_EQ(copied.size(), window->Graph().size());
  EXPECT_EQ(DifferingPixels(copied, GraphImage()), 0);
  EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasImage());
}

TEST_F(GraphMenuTest, SaveWritesThePictureAddingTheExtensionOfTheFilterChosen) {
  const struct {
    const char* typed;
    int filter;
    const char* written;
    PictureFormat format;
  } cases[] = {
      {"graph", 0, "graph.png", PictureFormat::Png},
      {"graph", 1, "graph.pdf", PictureFormat::Pdf},
      {"chosen.PNG", 1, "chosen.PNG", PictureFormat::Png},
      {"урок.pdf", 0, "урок.pdf", PictureFormat::Pdf},
  };
  for (const auto& c : cases) {
    pictures.paths.push_back({LocalPath(c.typed), c.filter});
    Choose(RightClickGraph(QPoint(50, 60)), "SavePicture");
    QFile file(Path(c.written));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.written;
    const QByteArray bytes = file.readAll();
    if (c.format == PictureFormat::Png) {
      EXPECT_EQ(DifferingPixels(QImage::fromData(bytes, "PNG"), GraphImage()), 0) << c.written;
    } else {
      EXPECT_TRUE(bytes.startsWith("%PDF-")) << c.written;
    }
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4);
  EXPECT_TRUE(boxes.shown.empty());
  // The dialog starts where the project dialogs start.
  window->N5Click();
  ASSERT_EQ(dialogs.saveCalls.size(), 1u);
  ASSERT_EQ(pictures.asked.size(), 4u);
  for (const DialogCall& call : pictures.asked) {
    EXPECT_EQ(call.startFolder, dialogs.saveCalls[0].startFolder);
    EXPECT_EQ(call.filter, "Рисунок PNG|*.png|Документ PDF|*.pdf");
  }
}

TEST_F(GraphMenuTest, APictureThatCannotBeWrittenIsNamedInAMessageAndNothingChanges) {
  const PlotState state = window->State();
  const QImage picture = GraphImage();
  pictures.paths.push_back({LocalPath("missing/graph.png"), 0});
  Choose(RightClickGraph(QPoint(50, 60)), "SavePicture");
  EXPECT_EQ(boxes.shown,
            std::vector<std::string>{"Не удалось сохранить рисунок в файл " + Path("missing/graph.png").toStdString()});
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
  ExpectSameState(window->State(), state);
  EXPECT_EQ(DifferingPixels(GraphImage(), picture), 0);
  // Cancelled: nothing at all.
  boxes.shown.clear();
  Choose(RightClickGraph(QPoint(50, 60)), "SavePicture");
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(GraphMenuTest, PrintGoesToThePrinterTheDialogSetUp) {
  const QString pdf = Path("printed.pdf");
  pictures.printerSetups.push_back([pdf](QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
  });
  Choose(RightClickGraph(QPoint(50, 60)), "PrintPicture");
  QFile printed(pdf);
  ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
  EXPECT_TRUE(printed.readAll().startsWith("%PDF-"));
  EXPECT_TRUE(boxes.shown.empty());
  // Cancelled: nothing printed. The printer, with the user's choices, is kept.
  printed.remove();
  Choose(RightClickGraph(QPoint(50, 60)), "PrintPicture");
  EXPECT_FALSE(QFile::exists(pdf));
  // A printer that cannot start is reported.
  pictures.printerSetups.push_back(
      [this](QPrinter& printer) { printer.setOutputFileName(Path("missing/printed.pdf")); });
  Choose(RightClickGraph(QPoint(50, 60)), "PrintPicture");
  EXPECT_EQ(boxes.shown, std::vector<std::string>{"Не удалось напечатать рисунок"});
  ASSERT_EQ(pictures.printers.size(), 3u);
  EXPECT_EQ(pictures.printers[0], pictures.printers[2]);
  EXPECT_EQ(pictures.printers[0]->resolution(), 1200);  // the printer's high resolution
}

// While a drawing goes on in the background, the menu lets it go on and the
// picture taken is the one shown at the moment the item was chosen.
TEST_F(GraphMenuTest, ADrawingInTheBackgroundGoesOnAndThePictureIsTheOneShown) {
  window->SetDrawingBudget(0ms);
  window->State().Formulas[2] = LongIdentity(5000);
  Find<QLineEdit>("Edit1")->setText(QStringLiteral("100000"));
  Click("BuildB");
  ASSERT_TRUE(window->DrawingInBackground());
  QMenu* menu = RightClickGraph(QPoint(50, 60));
  ASSERT_NE(menu, nullptr);
  menu->hide();
  ProcessEvents();
  EXPECT_TRUE(window->DrawingInBackground());

  // The dialog stays open until the graph shows more of the drawing.
  QImage shownAtChoice;
  pictures.whileAsked = [&] {
    shownAtChoice = GraphImage();
    QElapsedTimer clock;
    clock.start();
    while (DifferingPixels(GraphImage(), shownAtChoice) == 0 && clock.elapsed() < 60000) QTest::qWait(20);
  };
  pictures.paths.push_back({LocalPath("during.png"), 0});
  Choose(RightClickGraph(QPoint(50, 60)), "SavePicture");
  const QImage saved(Path("during.png"));
  EXPECT_EQ(DifferingPixels(saved, shownAtChoice), 0);
  EXPECT_GT(DifferingPixels(GraphImage(), shownAtChoice), 0);
}

}  // namespace
}  // namespace plotter::testing
