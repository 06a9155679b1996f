// SPDX-License-Identifier: GPL-3.0-or-later
// Developer tool: draws a fixed table of scenes (formulas, views, canvas sizes,
// precisions, separators) through ClearGraph and PlotCurves, twice each, the
// second drawing going on from the renderer state the first one left, and
// prints one line per drawing with every field of the plot state and the
// renderer, the outcome and a hash of the picture. Built against two trees
// (scripts/compare-curves.sh), the outputs must be the same byte for byte.
//
//   curves-exactness [--variant plain|kept|one] [--shard k/n] [--list]
//
// The variants other than plain use what newer renderers offer: the kept
// compiled forms of the window, or sampling on one thread only.
#include <QGuiApplication>
#include <QImage>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/wine_fonts.h"
#include "plotter/render/render.h"
#include "plotter/toolkit/raster_canvas.h"

namespace {

using namespace plotter;
using Slots = std::array<std::string, kSlotCount>;

// The one scale goes into both ScaleX and ScaleY, so no view here stretches one axis against the
// other.
struct View {
  const char* name;
  float scale;
  float shiftX;
  float shiftY;
  bool trig;
};

// One row of the table. Both rounds share everything but the precision: the first drawing takes
// precisions[0], the second precisions[1]. The name holds the whole combination, so a differing
// output line can be traced to its scene.
struct Scene {
  std::string name;
  Slots formulas;
  View view;
  int width;
  int height;
  std::string precisions[2];
  char separator;
};

std::string Repeat(std::string_view unit, int times) {
  std::string out;
  for (int k = 0; k < times; ++k) out += unit;
  return out;
}

// A small fixed generator, so that every build picks the same scenes.
struct Picker {
  std::uint64_t state = 5;
  double Next() {
    // The unsigned product wraps modulo 2^64, which the language defines, so the sequence is the
    // same on every platform. The top 53 bits divided by 2^53 give a double from 0 up to but not
    // including 1, without rounding.
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  }
};

// Crosses the formula sets with 8 views, 3 sizes, 6 precision pairs and 2 separators, 288
// combinations a set, and thins them by the picker. The picks depend on the order of the loops and
// tables: a row added or moved shifts the numbers that later combinations get, and so changes
// which scenes are kept.
std::vector<Scene> Scenes() {
  std::vector<std::pair<std::string, Slots>> sets{
      {"typical", {"sin(x)", "x^2/4-3", ">cos(x)", "<=x^3/20", "1/x", "sqrt(x)", "ln(x)",
                   "abs(x)-2", "tg(x)", "<>2*sin(x)+cos(2*x)"}},
      {"relations", {">x", "<=x^2-3", "<>sin(x)", "<x/2", ">=cos(x)*2", "=x-1", "=>x+1", "<<x", "x",
                     "<>"}},
      {"poles", {"1/x", "tg(x)", "ctg(x)", "ln(x)", "lg(x)", "1/(x-1)", "log(x;2)", "1/sin(x)",
                 ">1/x", "<ln(abs(x))"}},
      {"undefined", {"sqrt(x)", "sqrt(4-x*x)", "arcsin(x)", "arccos(x/2)", ">=ln(x)", "(0-x)^0.5",
                     "sh(x*30)", "x+0*cth(x\\1)", "x+0*((x\\1)\\(x\\1))", "sqrt(0-x*x-1)"}},
      {"malformed", {"x+", "+x", "2x", "x*-1", "SIN(x)", "sin(x", "exp(x)", "<=", "(((x", "x)"}},
      {"long", {"x" + Repeat("+sin(x)*2-x/3", 150), "<" + Repeat("x-x+x", 400), "", "", "cos(x)",
                "", "", "", "", ""}},
      {"badfirstonly", {"abc"}},
      {"empty", {}},
  };
  const char* bads[] = {"abc", "sin()", "1,2,3", "2;3"};
  // Puts one bad formula into each slot in turn, the others staying as in "typical": slot index 0
  // gets "abc", 1 gets "sin()", 4 gets "abc" again.
  for (int at = 0; at < kSlotCount; ++at) {
    // A copy, since the slot is overwritten and emplace_back may move the vector's storage.
    Slots formulas = sets[0].second;
    formulas[static_cast<std::size_t>(at)] = bads[at % 4];
    sets.emplace_back("bad" + std::to_string(at), formulas);
  }
  // 20 doubled twenty times, 20971520, which a float holds exactly.
  const float maxZoom = 20.0f * 1048576;
  const View views[] = {{"default", 20, 0, 0, false},      {"zoom2", 40, 13, -7, true},
                        {"maxzoom", maxZoom, 0, 0, false}, {"maxzoompan", maxZoom, 1e8f, -1e8f, false},
                        {"pan+", 20, 1e8f, 1e8f, true},    {"pan-", 20, -1e8f, -1e8f, false},
                        {"farpan", 20, -1e30f, 1e30f, false}, {"zoom5000", 20 * 5000.0f, -333, 12, true}};
  const int sizes[][2] = {{389, 407}, {40, 31}, {1200, 900}};
  const char* precisions[][2] = {{"1", "7"},        {"7", "1000"},   {"", "0500"},
                                 {"10000", "250000"}, {"250000", "1"}, {"abc", "-5"}};
  Picker pick;
  std::vector<Scene> scenes;
  for (const auto& [setName, formulas] : sets) {
    for (const View& view : views) {
      for (const auto& size : sizes) {
        for (const auto& p : precisions) {
          for (const char separator : {',', '.'}) {
            // Judged by the length of the text, not its value: "10000" and "250000" count as
            // heavy, "0500" and "abc" do not.
            const bool heavy = std::strlen(p[0]) >= 5 || std::strlen(p[1]) >= 5;
            // Drawn before the test, so each combination uses up at least one number, heavy or
            // not. The picks below are used up only when reached.
            const double r = pick.Next();
            // Heavy scenes never use the 1200 wide canvas, and about 40% of the rest pass here.
            // With the last pick, which passes 45%, about 18% of them remain.
            if (heavy && (size[0] == 1200 || r < 0.6)) continue;
            // The long formulas skip heavy precisions altogether; of the light ones about 30% pass
            // here and 13.5% in the end.
            if (setName == "long" && (heavy || pick.Next() < 0.7)) continue;
            if (pick.Next() < 0.55) continue;
            scenes.push_back(Scene{setName + "/" + view.name + "/" + std::to_string(size[0]) + "x" +
                                       std::to_string(size[1]) + "/" + p[0] + "," + p[1] + "/" +
                                       separator,
                                   formulas, view, size[0], size[1], {p[0], p[1]}, separator});
          }
        }
      }
    }
  }
  return scenes;
}

// Printed as bits, a float shows a difference in its last place, or between 0 and -0, that rounded
// decimals could hide: 1.0f prints as 3f800000.
std::uint32_t Bits(float v) {
  std::uint32_t u;
  std::memcpy(&u, &v, sizeof u);
  return u;
}

// FNV-1a over the bytes.
std::uint64_t Hash(const void* data, std::size_t size, std::uint64_t h = 14695981039346656037ULL) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  // Passing the last result as h continues the hash, so hashing in pieces gives the same value as
  // hashing the joined bytes.
  for (std::size_t k = 0; k < size; ++k) h = (h ^ bytes[k]) * 1099511628211ULL;
  return h;
}

std::uint64_t Hash(const std::string& text) { return Hash(text.data(), text.size()); }

std::uint64_t PictureHash(const QImage& image) {
  // With size 0 the loop never touches the null pointer, and the starting value comes back.
  std::uint64_t h = Hash(nullptr, 0);
  for (int y = 0; y < image.height(); ++y) {
    // Reads four bytes a pixel, so the image must be in a 32-bit format. The width and height do
    // not enter the hash; the scene name on the same line tells them apart.
    h = Hash(image.constScanLine(y), static_cast<std::size_t>(image.width()) * 4, h);
  }
  return h;
}

// On one line: a line feed stands as "\\n".
std::string OneLine(std::string text) {
  // The search resumes where the replacement was put, which holds no line feed itself, so the loop
  // ends.
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at)) {
    text.replace(at, 1, "\\n");
  }
  return text;
}

void Print(const std::string& name, int round, const PlotState& s, const RenderState& r,
           const PlotOutcome& o, const RasterCanvas& canvas, const std::string& precision) {
  // Long texts appear as length and hash. "(kept)" stands for an outcome without a label, which
  // differs from an empty one, printed as []. The temporary string from OneLine lives until printf
  // returns, so its c_str() is valid here.
  std::printf(
      "%s #%d precision=[%s] picture=%016llx plotted=%d undefined=%d asymptote=%d "
      "work=%zu:%016llx step=%08x curX=%08x curY=%08x origin=%08x,%08x curve=%d,%d,%d "
      "shade=%d,%d,%d P=%d tick=%08x body=%zu:%016llx prepared=%zu:%016llx relation=[%s] "
      "penUp=%d dash=%d shadeCounter=%d from=%08x to=%08x point=%08x,%08x abandoned=%d "
      "label=[%s] cancelled=%d\n",
      name.c_str(), round, precision.c_str(),
      static_cast<unsigned long long>(PictureHash(canvas.Image())), s.Plotted, s.Undefined,
      s.Asymptote, s.WorkText.size(), static_cast<unsigned long long>(Hash(s.WorkText)),
      Bits(s.StepX), Bits(s.CurX), Bits(s.CurY), Bits(s.OriginX), Bits(s.OriginY), s.CurveColor.Red,
      s.CurveColor.Green, s.CurveColor.Blue, s.ShadeColor.Red, s.ShadeColor.Green,
      s.ShadeColor.Blue, s.Precision, Bits(r.TickStep), r.FormulaBody.size(),
      static_cast<unsigned long long>(Hash(r.FormulaBody)), r.PreparedText.size(),
      static_cast<unsigned long long>(Hash(r.PreparedText)), r.Relation.c_str(), r.PenUp,
      r.DashCounter, r.ShadeCounter, Bits(r.XFrom), Bits(r.XTo), Bits(r.PointX), Bits(r.PointY),
      o.Abandoned, o.InfoLabel ? OneLine(*o.InfoLabel).c_str() : "(kept)", o.Cancelled);
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before QGuiApplication, whose constructor picks the platform.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  RegisterWineFonts();
  std::string variant = "plain";
  int shard = 0;
  int shards = 1;
  bool list = false;
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg == "--variant" && k + 1 < argc) {
      variant = argv[++k];
    } else if (arg == "--shard" && k + 1 < argc) {
      // k counts from 0: 0/4 takes scenes 0, 4, 8 and so on, 3/4 the last quarter. A count below 1
      // is refused, which also keeps the modulo below from dividing by zero.
      if (std::sscanf(argv[++k], "%d/%d", &shard, &shards) != 2 || shards < 1) return 2;
    } else if (arg == "--list") {
      list = true;
    } else {
      std::fprintf(stderr, "usage: %s [--variant plain|kept|one] [--shard k/n] [--list]\n", argv[0]);
      return 2;
    }
  }
#ifndef CURVES_EXACTNESS_VARIANTS
  if (variant != "plain") {
    std::fprintf(stderr, "this renderer has the plain variant only\n");
    return 2;
  }
#endif
  const std::vector<Scene> scenes = Scenes();
  for (std::size_t n = 0; n < scenes.size(); ++n) {
    if (static_cast<int>(n % static_cast<std::size_t>(shards)) != shard) continue;
    const Scene& scene = scenes[n];
    // Comes after the shard test, so --list names only the scenes of the chosen shard.
    if (list) {
      std::printf("%s\n", scene.name.c_str());
      continue;
    }
    // Declared outside the round loop but inside the scene loop: the second round inherits what
    // the first left, while no scene sees the state of another.
    PlotState state;
    RenderState render;
    state.ScaleX = state.ScaleY = scene.view.scale;
    state.ShiftX = scene.view.shiftX;
    state.ShiftY = scene.view.shiftY;
    state.TrigMarks = scene.view.trig;
    state.Formulas = scene.formulas;
    RasterCanvas canvas(scene.width, scene.height);
#ifdef CURVES_EXACTNESS_VARIANTS
    // Lives across both rounds, so the second drawing can meet forms kept from the first.
    KeptFormulas kept;
#endif
    for (int round = 0; round < 2; ++round) {
      std::string precision = scene.precisions[round];
      // Set in each round, so the second starts with it true whatever the first left there.
      state.Plotted = true;
      ClearGraph(state, render, canvas, scene.separator);
#ifdef CURVES_EXACTNESS_VARIANTS
      const PlotOutcome outcome =
          variant == "kept"  ? PlotCurves(state, render, canvas, precision, scene.separator, nullptr, &kept)
          : variant == "one" ? PlotCurves(state, render, canvas, precision, scene.separator, nullptr, nullptr, 1)
                             : PlotCurves(state, render, canvas, precision, scene.separator);
#else
      const PlotOutcome outcome = PlotCurves(state, render, canvas, precision, scene.separator);
#endif
      Print(scene.name, round, state, render, outcome, canvas, precision);
    }
  }
  return 0;
}
