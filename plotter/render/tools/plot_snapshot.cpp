// SPDX-License-Identifier: GPL-3.0-or-later
// plot-snapshot: renders a .cvn project to a PNG with the DrawGrid and
// PlotCurves of the window, and prints the information label.

#include <QByteArray>
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QStringEncoder>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "common/wine_fonts.h"
#include "plotter/render/render.h"
#include "plotter/toolkit/raster_canvas.h"

namespace {

// Ten lines of Windows-1251 text, CR LF or LF; missing lines are empty slots.
bool ReadProject(const QString& path, plotter::PlotState& state) {
  std::ifstream in(path.toLocal8Bit().toStdString(), std::ios::binary);
  if (!in) return false;
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::size_t pos = 0;
  for (int slot = 0; slot < plotter::kSlotCount && pos < bytes.size(); ++slot) {
    std::size_t end = bytes.find('\n', pos);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    state.Formulas[slot] = line;
    pos = end + 1;
  }
  return true;
}

std::string ToCp1251(const QString& text) {
  QStringEncoder encoder("windows-1251");
  const QByteArray bytes = encoder.encode(text);
  return bytes.toStdString();
}

int Fail(const QString& message) {
  std::fprintf(stderr, "plot-snapshot: %s\n", message.toLocal8Bit().constData());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  RegisterWineFonts();

  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Renders a .cvn project (ten formula lines) to a PNG through the plotter's\n"
      "ClearGraph and PlotCurves, and prints the information label.\n"
      "Exit status: 0 drawn, 1 plot abandoned (bad formula), 2 usage or file error.");
  parser.addHelpOption();
  parser.addPositionalArgument("project", "The .cvn file (optional; without it all slots are empty).",
                               "[project.cvn]");
  const QCommandLineOption output({"o", "output"}, "PNG file to write (default snapshot.png).",
                                  "file", "snapshot.png");
  const QCommandLineOption size("size", "Canvas size in pixels (default 389x407).", "WxH",
                                "389x407");
  const QCommandLineOption scale("scale", "Pixels per unit, both axes (default 20).", "n", "20");
  const QCommandLineOption shiftX("shift-x", "Origin offset from the centre column (pixels).", "px",
                                  "0");
  const QCommandLineOption shiftY("shift-y", "Origin offset from the centre row (pixels, + is down).",
                                  "px", "0");
  const QCommandLineOption trig("trig", "Mark the x axis every pi units.");
  const QCommandLineOption precision("precision",
                                     "Text of the precision box (default empty, that is 1000).",
                                     "text", "");
  const QCommandLineOption separator(
      "separator", "Decimal separator of the labels (default: the locale's).", "char");
  const QCommandLineOption slot("slot",
                                "Sets one slot, 1 to 10, over the project: --slot 2='>sin(x)'. "
                                "May be repeated.",
                                "n=formula");
  const QCommandLineOption unbuilt("unbuilt", "Draw with Plotted false (grid only).");
  const QCommandLineOption magnify("magnify", "Enlarges the PNG n times, pixel for pixel (default 1).",
                                   "n", "1");
  parser.addOptions(
      {output, size, scale, shiftX, shiftY, trig, precision, separator, slot, unbuilt, magnify});
  parser.process(app);

  plotter::PlotState state;
  const QStringList positional = parser.positionalArguments();
  if (positional.size() > 1) return Fail("at most one project file");
  if (positional.size() == 1 && !ReadProject(positional.front(), state))
    return Fail("cannot read " + positional.front());
  for (const QString& assignment : parser.values(slot)) {
    const qsizetype eq = assignment.indexOf('=');
    bool ok = false;
    const int n = eq > 0 ? assignment.left(eq).toInt(&ok) : 0;
    if (!ok || n < 1 || n > plotter::kSlotCount) return Fail("bad --slot " + assignment);
    state.Formulas[n - 1] = ToCp1251(assignment.mid(eq + 1));
  }

  const QRegularExpressionMatch sizeMatch =
      QRegularExpression("^(\\d{1,5})x(\\d{1,5})$").match(parser.value(size));
  if (!sizeMatch.hasMatch()) return Fail("bad --size " + parser.value(size));
  const int w = sizeMatch.captured(1).toInt();
  const int h = sizeMatch.captured(2).toInt();
  bool okScale = false, okX = false, okY = false;
  const float scaleValue = parser.value(scale).toFloat(&okScale);
  state.ShiftX = parser.value(shiftX).toFloat(&okX);
  state.ShiftY = parser.value(shiftY).toFloat(&okY);
  if (!okScale || !(scaleValue >= 20)) return Fail("bad --scale (a number, 20 or more)");
  if (!okX || !okY) return Fail("bad --shift-x or --shift-y");
  state.ScaleX = state.ScaleY = scaleValue;
  state.TrigMarks = parser.isSet(trig);
  state.Plotted = !parser.isSet(unbuilt);

  char decimal = QLocale().decimalPoint().at(0).toLatin1();
  if (parser.isSet(separator)) {
    const QString s = parser.value(separator);
    if (s.size() != 1 || s.at(0).toLatin1() == 0) return Fail("bad --separator");
    decimal = s.at(0).toLatin1();
  }
  if (decimal == 0) decimal = ',';

  plotter::RenderState render;
  plotter::RasterCanvas canvas(w, h);
  std::string precisionText = parser.value(precision).toStdString();
  plotter::ClearGraph(state, render, canvas, decimal);
  const plotter::PlotOutcome outcome =
      plotter::PlotCurves(state, render, canvas, precisionText, decimal);

  bool okMagnify = false;
  const int times = parser.value(magnify).toInt(&okMagnify);
  if (!okMagnify || times < 1 || times > 16) return Fail("bad --magnify (1 to 16)");
  const QImage picture = times == 1 ? canvas.Image() : canvas.Image().scaled(w * times, h * times);
  if (!picture.save(parser.value(output), "PNG"))
    return Fail("cannot write " + parser.value(output));
  if (outcome.Abandoned) {
    std::fprintf(stderr, "Неправильно составлена функция\n");
    return 1;
  }
  if (outcome.InfoLabel) std::printf("%s\n", outcome.InfoLabel->c_str());
  return 0;
}
