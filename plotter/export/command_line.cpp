// SPDX-License-Identifier: GPL-3.0-or-later
#include "plotter/export/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QGuiApplication>
#include <cstdio>
#include <memory>

#include "common/qt_translation.h"
#include "common/wine_fonts.h"
#include "plotter/export/picture.h"
#include "plotter/export/picture_file.h"
#include "plotter/export/view_options.h"
#include "plotter/project/file_commands.h"

namespace plotter {

namespace {

// Every option of the program, and the options of Qt's application objects,
// which those take out of argv themselves before the window starts.
class PlotterOptions {
 public:
  // Registers each option the parser has to know, because an unknown one makes parsing fail. Qt's
  // own are among them, as the command line is also parsed before any application object has
  // removed them.
  PlotterOptions()
      : view(QSize(kNewWindowGraphWidth, kNewWindowGraphHeight)),
        help(QStringList{QStringLiteral("h"), QStringLiteral("?"), QStringLiteral("help")},
             QStringLiteral("Показать эту справку и выйти.")),
        version(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                QStringLiteral("Показать версию программы и выйти.")),
        exportTo(QStringLiteral("export"),
                 QStringLiteral("Нарисовать проект без окна, как его покажет новое окно после «Открыть» и "
                                "«Строить!», и записать рисунок в ФАЙЛ: PNG (.png) или страницу PDF (.pdf)."),
                 QStringLiteral("ФАЙЛ")) {
    // Single-dash words are Qt's own options (-style fusion), not letters run together.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral(
        "Curvenest: графики до десяти функций y1…y10, заданных формулами.\n"
        "Без параметров открывает окно; с файлом проекта открывает его, как команда «Открыть».\n"
        "Код выхода с --export: 0 — рисунок записан; 1 — неправильная формула, проект не\n"
        "читается или рисунок не записывается; 2 — неправильные параметры."));
    parser.addPositionalArgument(QStringLiteral("проект"), QStringLiteral("Файл проекта .cvn."),
                                 QStringLiteral("[проект.cvn]"));
    parser.addOptions({help, version, exportTo});
    view.AddTo(parser);
    // Options listed here take the next word as their value. Without that, "fusion" in "-style
    // fusion" would be counted as a project file.
    static const char* const kQtWithValue[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                               "qwindowgeometry", "qwindowicon", "qwindowtitle", "session",
                                               "display", "geometry", "style", "stylesheet", "qmljsdebugger"};
    static const char* const kQtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};
    for (const char* name : kQtWithValue) AddQtOption(name, QStringLiteral("value"));
    for (const char* name : kQtFlags) AddQtOption(name, QString());
  }

  // parse() only reports success or failure, unlike process(), which would print a message and end
  // the program. Callers can therefore decide between a window and a text.
  bool Parse(int argc, const char* const* argv) { return parser.parse(RawArguments(argc, argv)); }
  // Looks for options that belong to the program itself. Qt's options and a project file do not
  // count, so a window can still open with them.
  bool OwnOptionSet() const {
    return parser.isSet(help) || parser.isSet(version) || parser.isSet(exportTo) || view.AnySet(parser);
  }

  QCommandLineParser parser;
  ViewOptions view;
  QCommandLineOption help;
  QCommandLineOption version;
  QCommandLineOption exportTo;

 private:
  void AddQtOption(const char* name, const QString& valueName) {
    QCommandLineOption option(QString::fromLatin1(name));
    // An empty value name makes the option a plain flag.
    option.setValueName(valueName);
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
};

void Print(std::FILE* stream, const QString& text) {
  const QByteArray bytes = text.toUtf8();
  // Writes UTF-8 bytes by count, and the flush hands them over before the program goes on to exit.
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
  std::fflush(stream);
}

// For mistakes in the command line: the error and the full help go to stderr, and the result is
// exit code 2.
int Usage(const PlotterOptions& options, const QString& error) {
  Print(stderr, QStringLiteral("curvenest: %1\n\n%2").arg(error, options.parser.helpText()));
  return 2;
}

// For a command line that was right but could not be carried out, such as an unreadable project;
// the result is exit code 1.
int Fail(const QString& message) {
  Print(stderr, message + QLatin1Char('\n'));
  return 1;
}

// Checks all parameters first, which fail with 2, and only then reads the project, draws and
// writes, which fail with 1. A wrong option is thus reported before any file is touched.
int Export(const PlotterOptions& options) {
  const QStringList projects = options.parser.positionalArguments();
  if (projects.size() != 1) return Usage(options, QStringLiteral("с --export нужен один файл проекта"));
  const QString out = DecodedArgument(options.parser.value(options.exportTo));
  // The file name's ending alone chooses between PNG and PDF, so an ending that fits neither is a
  // usage error.
  const std::optional<PictureFormat> format = FormatOfPath(out);
  if (!format)
    return Usage(options, QStringLiteral("имя рисунка %1 должно кончаться на .png или .pdf").arg(out));
  PictureView view;
  // Read fills the view and returns a message only when some value is wrong.
  if (const std::optional<QString> wrong = options.view.Read(options.parser, view)) return Usage(options, *wrong);
  view.DecimalSeparator = LocaleDecimalSeparator();

  std::array<std::string, kSlotCount> formulas;
  const std::string project = RawBytes(projects.front());
  if (!ReadProjectSlots(project, formulas)) return Fail(QString::fromStdString(CannotOpenMessage(project)));
  const Picture picture = DrawPicture(formulas, view);
  // Nothing is written for a plot that was abandoned.
  if (picture.Outcome.Abandoned) return Fail(QString::fromUtf8(kBadFormulaMessage));
  if (!WritePicture(picture.Canvas.Image(), out, *format)) return Fail(CannotSavePictureMessage(out));
  return 0;
}

}  // namespace

// False for a command line that does not parse as well as for one with the program's own options.
// RunWithoutWindow handles both, with an error text in the first case.
bool WantsWindow(int argc, const char* const* argv) {
  PlotterOptions options;
  return options.Parse(argc, argv) && !options.OwnOptionSet();
}

std::optional<std::string> WindowProject(int argc, const char* const* argv) {
  PlotterOptions options;
  options.Parse(argc, argv);
  const QStringList files = options.parser.positionalArguments();
  // Only the first file is used. The argc test protects argv[0], which is read below.
  if (files.isEmpty() || argc < 1) return std::nullopt;
  // Made absolute as a dialog gives it, by the rule of every project named at start.
  const std::string file = RawBytes(files.front());
  // Imitates a command line of program name and one file, so Qt's options cannot be mistaken for
  // the project. The array borrows the text of file, which must live until the call returns.
  const char* const named[] = {argv[0], file.c_str()};
  return CommandLineProject(2, named);
}

// Parses twice. The first pass only decides which application object to create; the second runs
// once that object and the translation are there, and it supplies the errors and the action taken.
int RunWithoutWindow(int argc, char** argv) {
  std::unique_ptr<QCoreApplication> app;
  // If this pass fails, the plain application below is enough, because the second pass will fail
  // too and only print text.
  if (PlotterOptions drawing; drawing.Parse(argc, argv) && drawing.parser.isSet(drawing.exportTo)) {
    // No window is shown, so no display is needed: whatever QT_QPA_PLATFORM says.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must come after the variable is set, since Qt picks its platform plugin while this object is
    // built.
    app = std::make_unique<QGuiApplication>(argc, argv);
    // Qt's font database needs the GUI application, so fonts can be registered only after it
    // exists.
    RegisterWineFonts();
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);  // texts only
  }
  InstallQtRussianTranslation(*app);

  // A fresh set of options, built after the translation is installed, so that Qt's own help and
  // error texts can be translated.
  PlotterOptions options;
  if (!options.Parse(argc, argv)) return Usage(options, options.parser.errorText());
  // The order of these tests sets the priority: help wins over version, and version over export.
  if (options.parser.isSet(options.help)) {
    Print(stdout, options.parser.helpText());
    return 0;
  }
  if (options.parser.isSet(options.version)) {
    Print(stdout, QStringLiteral("curvenest %1\n").arg(QStringLiteral(BUNDLE_VERSION)));
    return 0;
  }
  if (options.parser.isSet(options.exportTo)) return Export(options);
  // View options change only an exported picture, so without --export they are refused with code 2
  // and not silently ignored.
  if (options.view.AnySet(options.parser))
    return Usage(options, QStringLiteral("параметры вида действуют только вместе с --export"));
  // Reached when the command line is valid but names none of the program's options, for example
  // just a project file.
  return Usage(options, QStringLiteral("нечего делать без окна"));
}

}  // namespace plotter
