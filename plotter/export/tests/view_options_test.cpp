// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QCommandLineParser>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "plotter/export/command_line.h"
#include "plotter/export/view_options.h"

namespace plotter {
namespace {

// Tests how argv is turned into a picture's view, into file names, into the choice between window
// and no window, and into the project to open. For the view, ViewOptions adds its options to a
// parser, the parser takes the arguments from RawArguments, and Read then fills a PictureView or
// returns a text about what is wrong. WantsWindow and WindowProject are given argv directly, and
// the tests create no application object for them, so Qt's own options are still in it.
struct ViewCase {
  std::vector<const char*> args;
  bool valid;
  PictureView expected;  // when valid
};

// The default arguments repeat those of PictureView, so a case names the values up to the last one
// it changes.
PictureView View(int w, int h, float scale = 20, float shiftX = 0, float shiftY = 0, bool trig = false,
                 std::string precision = "") {
  PictureView view;
  view.Width = w;
  view.Height = h;
  view.Scale = scale;
  view.ShiftX = shiftX;
  view.ShiftY = shiftY;
  view.TrigMarks = trig;
  view.PrecisionText = std::move(precision);
  return view;
}

TEST(ViewOptions, ReadsTheViewOrNamesWhatIsWrong) {
  // Fills the third field of the cases that must fail; the loop goes on before it would be
  // compared.
  const PictureView bad;
  // The sizes test both sides of the limits: 1 and 10000 pass, 0 and 10001 fail. "10001x5" and
  // "0x5" each have one good side, so a single bad one must be enough.
  const ViewCase cases[] = {
      {{}, true, View(389, 420)},
      {{"--size", "640x480"}, true, View(640, 480)},
      {{"--size=1x1"}, true, View(1, 1)},
      {{"--size", "10000x10000"}, true, View(10000, 10000)},
      {{"--size", "10001x5"}, false, bad},
      {{"--size", "0x5"}, false, bad},
      {{"--size", "5x"}, false, bad},
      {{"--size", "640*480"}, false, bad},
      {{"--size", "-5x5"}, false, bad},
      {{"--size", " 5x5"}, false, bad},
      {{"--scale", "40"}, true, View(389, 420, 40)},
      {{"--scale", "25.5"}, true, View(389, 420, 25.5f)},
      {{"--scale", "20971520"}, true, View(389, 420, 20971520)},
      {{"--scale", "19.9"}, false, bad},
      {{"--scale", "1e30"}, false, bad},
      {{"--scale", "inf"}, false, bad},
      {{"--scale", "nan"}, false, bad},
      {{"--scale", "abc"}, false, bad},
      {{"--shift-x", "-37.5", "--shift-y", "1e30"}, true, View(389, 420, 20, -37.5f, 1e30f)},
      {{"--shift-x", "1e31"}, false, bad},
      {{"--shift-y", "-inf"}, false, bad},
      {{"--shift-y", "twelve"}, false, bad},
      {{"--trig"}, true, View(389, 420, 20, 0, 0, true)},
      // Read later as the precision box reads its text, whatever it is.
      {{"--precision", "0500"}, true, View(389, 420, 20, 0, 0, false, "0500")},
      {{"--precision", "abc"}, true, View(389, 420, 20, 0, 0, false, "abc")},
  };
  for (const ViewCase& c : cases) {
    // The parser takes the first entry as the program's name and skips it.
    std::vector<const char*> argv{"curvenest"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    QCommandLineParser parser;
    const ViewOptions options(QSize(389, 420));
    options.AddTo(parser);
    // Parsing succeeds for the bad values too: the parser checks only that options are known and
    // have a value, and leaves "abc" for Read to reject. A value that starts with a dash, such as
    // "-37.5", is taken as the value of the option before it.
    ASSERT_TRUE(parser.parse(RawArguments(static_cast<int>(argv.size()), argv.data())));
    const std::string shown = c.args.empty() ? "(none)" : std::string(c.args.front()) + " ...";
    // Holds for wrong values as well: AnySet tells whether an option was given, not whether Read
    // accepts it.
    EXPECT_EQ(options.AnySet(parser), !c.args.empty()) << shown;
    PictureView view;
    const std::optional<QString> wrong = options.Read(parser, view);
    EXPECT_EQ(!wrong.has_value(), c.valid) << shown << ": " << wrong.value_or(QString()).toStdString();
    // The fields are compared only when Read was expected to succeed and did; a mismatch has
    // already been reported above.
    if (!c.valid || wrong) continue;
    EXPECT_EQ(view.Width, c.expected.Width) << shown;
    EXPECT_EQ(view.Height, c.expected.Height) << shown;
    // Exact comparison works for these floats: 25.5 and 20971520 have exact values, and 1e30 has
    // to round to the same float as the literal 1e30f.
    EXPECT_EQ(view.Scale, c.expected.Scale) << shown;
    EXPECT_EQ(view.ShiftX, c.expected.ShiftX) << shown;
    EXPECT_EQ(view.ShiftY, c.expected.ShiftY) << shown;
    EXPECT_EQ(view.TrigMarks, c.expected.TrigMarks) << shown;
    EXPECT_EQ(view.PrecisionText, c.expected.PrecisionText) << shown;
  }
}

TEST(RawArguments, GiveFileNamesBackByteForByte) {
  // The first name is not valid UTF-8: \xff and \xfe never occur in it, and \xc3 lacks its second
  // byte. Decoding would lose those bytes, and the file could not be found under the changed name.
  // The second name is valid and must also decode to readable text.
  const char* argv[] = {"curvenest", "/tmp/\xff\xfe proj\xc3.cvn", "\xd1\x83\xd1\x80\xd0\xbe\xd0\xba.cvn"};
  const QStringList raw = RawArguments(3, argv);
  ASSERT_EQ(raw.size(), 3);
  EXPECT_EQ(RawBytes(raw[1]), argv[1]);
  EXPECT_EQ(RawBytes(raw[2]), argv[2]);
  EXPECT_EQ(DecodedArgument(raw[2]), QStringLiteral("урок.cvn"));
}

int Argc(const std::vector<const char*>& argv) { return static_cast<int>(argv.size()); }

TEST(CommandLine, TheWindowStartsWithoutOptionsOfItsOwn) {
  // Qt's options have a single dash and may be followed by a value, so "-style fusion" must pass
  // while the unknown "-x" counts as wrong. An option of the program's own rules the window out
  // before or after the file name.
  const struct {
    std::vector<const char*> argv;
    bool window;
  } cases[] = {
      {{"curvenest"}, true},
      {{"curvenest", "a.cvn"}, true},
      {{"curvenest", "a.cvn", "b.cvn"}, true},  // further files are ignored, as they always were
      // Qt's own options: the application object takes them.
      {{"curvenest", "-style", "fusion", "a.cvn"}, true},
      {{"curvenest", "-platform", "xcb", "-reverse"}, true},
      {{"curvenest", "--help"}, false},
      {{"curvenest", "-h"}, false},
      {{"curvenest", "-?"}, false},
      {{"curvenest", "--version"}, false},
      {{"curvenest", "-v"}, false},
      {{"curvenest", "--export", "a.png", "a.cvn"}, false},
      {{"curvenest", "a.cvn", "--export=a.pdf"}, false},
      // Wrong: told on standard error, with no window.
      {{"curvenest", "--trig", "a.cvn"}, false},
      {{"curvenest", "--bogus", "a.cvn"}, false},
      {{"curvenest", "-x"}, false},
      {{"curvenest", "--export"}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WantsWindow(Argc(c.argv), c.argv.data()), c.window) << c.argv.back();
  }
}

TEST(CommandLine, TheWindowOpensTheFirstFileMadeAbsolute) {
  // Taken at run time, as the relative cases are expected below whatever directory the test runs
  // in.
  const std::string here = std::filesystem::current_path().native();
  // An empty argument is no file. After "--" a leading dash no longer makes an option, so
  // "-odd.cvn" is a file name. In the last case "fusion" is the first word without a dash, yet it
  // belongs to -style and must not be opened as the project.
  const struct {
    std::vector<const char*> argv;
    std::optional<std::string> project;
  } cases[] = {
      {{"curvenest"}, std::nullopt},
      {{"curvenest", ""}, std::nullopt},
      {{"curvenest", "/tmp/a.cvn"}, "/tmp/a.cvn"},
      {{"curvenest", "/tmp/a.cvn", "/tmp/b.cvn"}, "/tmp/a.cvn"},
      {{"curvenest", "rel/a.cvn"}, here + "/rel/a.cvn"},
      {{"curvenest", "--", "-odd.cvn"}, here + "/-odd.cvn"},
      {{"curvenest", "/tmp/\xff\xfe.cvn"}, "/tmp/\xff\xfe.cvn"},
      // As left by an application object that has not met the option.
      {{"curvenest", "-style", "fusion", "/tmp/a.cvn"}, "/tmp/a.cvn"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WindowProject(Argc(c.argv), c.argv.data()), c.project) << c.argv.back();
  }
}

}  // namespace
}  // namespace plotter
