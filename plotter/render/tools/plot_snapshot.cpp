// SPDX-License-Identifier: GPL-3.0-or-later
// plot-snapshot: renders a .cvn project to a PNG with the DrawGrid and
// PlotCurves of the window, and prints the information label. It reads the
// project as Open does and draws it as `curvenest --export` does.

#include <QCommandLineParser>
#include <QGuiApplication>

#include <cstdio>
#include <string>

#include "common/wine_fonts.h"
#include "plotter/export/picture.h"
#include "plotter/export/picture_file.h"
#include "plotter/export/view_options.h"
#include "plotter/shell/cp1251_text.h"

namespace {

// Returns the status for main to pass on. The message goes to standard error, leaving standard
// output to the label.
int Fail(const QString& message) {
  std::fprintf(stderr, "plot-snapshot: %s\n", message.toUtf8().constData());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Only a default: a platform already named in the environment stays. It must be set before the
  // application object is built.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  RegisterWineFonts();

  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Renders a .cvn project (ten formula lines) to a PNG through the plotter's\n"
      "ClearGraph and PlotCurves, and prints the information label.\n"
      "Exit status: 0 drawn, 1 plot abandoned (bad formula), 2 usage or file error.");
  const QCommandLineOption help(QStringList{"h", "help"}, "Displays this help.");
  parser.addOption(help);
  parser.addPositionalArgument("project", "The .cvn file (optional; without it all slots are empty).",
                               "[project.cvn]");
  const QCommandLineOption output({"o", "output"}, "PNG file to write (default snapshot.png).",
                                  "file", "snapshot.png");
  const QCommandLineOption separator(
      "separator", "Decimal separator of the labels (default: the locale's).", "char");
  const QCommandLineOption slot("slot",
                                "Sets one slot, 1 to 10, over the project: --slot 2='>sin(x)'. "
                                "May be repeated.",
                                "n=formula");
  const QCommandLineOption unbuilt("unbuilt", "Draw with Plotted false (grid only).");
  const QCommandLineOption magnify("magnify", "Enlarges the PNG n times, pixel for pixel (default 1).",
                                   "n", "1");
  parser.addOptions({output, separator, slot, unbuilt, magnify});
  // The view: the same options, meanings and checks as the plotter's --export.
  const plotter::ViewOptions viewOptions(QSize(389, 407));
  viewOptions.AddTo(parser);
  // parse() reports a bad option by returning false, where process() would end the program itself;
  // this way the exit status stays 2. Values taken from the raw arguments go through
  // DecodedArgument where they are used as text.
  if (!parser.parse(plotter::RawArguments(argc, argv))) return Fail(parser.errorText());
  // parse() does not act on the help option, so it is answered here, before any file is read.
  if (parser.isSet(help)) {
    std::fputs(parser.helpText().toUtf8().constData(), stdout);
    return 0;
  }

  std::array<std::string, plotter::kSlotCount> formulas;
  const QStringList positional = parser.positionalArguments();
  if (positional.size() > 1) return Fail("at most one project file");
  // The project fills the slots first, so that the --slot options below can overwrite them.
  if (positional.size() == 1 && !plotter::ReadProjectSlots(plotter::RawBytes(positional.front()), formulas))
    return Fail("cannot read " + plotter::DecodedArgument(positional.front()));
  for (const QString& raw : parser.values(slot)) {
    const QString assignment = plotter::DecodedArgument(raw);
    // Splits at the first equals sign only, so a formula keeps its own: "2=>=x" puts ">=x" into
    // slot 2. Without a sign, or with nothing before it, ok stays false and the assignment is
    // refused.
    const qsizetype eq = assignment.indexOf('=');
    bool ok = false;
    const int n = eq > 0 ? assignment.left(eq).toInt(&ok) : 0;
    if (!ok || n < 1 || n > plotter::kSlotCount) return Fail("bad --slot " + assignment);
    // Slot numbers count from 1, the array from 0. When a slot is named twice the later one wins,
    // and "3=" empties slot 3.
    formulas[static_cast<std::size_t>(n - 1)] = plotter::ToCp1251(assignment.mid(eq + 1));
  }

  plotter::PictureView view;
  if (const std::optional<QString> wrong = viewOptions.Read(parser, view)) return Fail(*wrong);
  view.Plotted = !parser.isSet(unbuilt);
  view.DecimalSeparator = plotter::LocaleDecimalSeparator();
  if (parser.isSet(separator)) {
    const QString s = plotter::DecodedArgument(parser.value(separator));
    // Just one character below 0x80 and not NUL passes, so the cast to char below loses nothing.
    if (s.size() != 1 || s.at(0).unicode() == 0 || s.at(0).unicode() >= 0x80) return Fail("bad --separator");
    view.DecimalSeparator = static_cast<char>(s.at(0).unicode());
  }

  bool okMagnify = false;
  const int times = parser.value(magnify).toInt(&okMagnify);
  if (!okMagnify || times < 1 || times > 16) return Fail("bad --magnify (1 to 16)");

  const plotter::Picture picture = plotter::DrawPicture(formulas, view);
  const QImage& image = picture.Canvas.Image();
  const QString out = plotter::DecodedArgument(parser.value(output));
  // scaled() uses Qt's fast transformation by default, which repeats pixels without smoothing: at
  // 2 a picture of 389 by 407 becomes 778 by 814.
  if (!plotter::WritePicture(times == 1 ? image : image.scaled(image.size() * times), out,
                             plotter::PictureFormat::Png))
    return Fail("cannot write " + out);
  // Tested after the file is written, so an abandoned plot still leaves its PNG, with exit status
  // 1 and no label printed.
  if (picture.Outcome.Abandoned) {
    std::fprintf(stderr, "%s\n", plotter::kBadFormulaMessage);
    return 1;
  }
  if (picture.Outcome.InfoLabel) std::printf("%s\n", picture.Outcome.InfoLabel->c_str());
  return 0;
}
