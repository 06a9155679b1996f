// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "plotter/project/file_commands.h"
#include "plotter/project/project_file.h"
#include "plotter/project/tests/unprivileged.h"

namespace plotter {
namespace {

// Runs the Open, Save, Save as and New commands against real files in a temporary folder, with
// dialogs, message boxes and window replaced by recorders. A test queues the dialog answers, calls
// a command with a context bound to the fixture's members, then checks the plot state, the bytes
// on disk and the recorded calls. The recorders keep order, so the tests pin the sequence of
// window updates as well as their content. Two table tests at the end cover the command-line path
// and the caption text without the fixture.
class RecordingDialogs : public FileDialogs {
 public:
  std::optional<std::string> AskOpenPath(const std::string& startFolder, const std::string& filter) override {
    return Answer("open", startFolder, filter);
  }
  // Both kinds of dialog draw from the same queue, so answers are used in the order the commands
  // ask, whichever dialog that is.
  std::optional<std::string> AskSavePath(const std::string& startFolder, const std::string& filter) override {
    return Answer("save", startFolder, filter);
  }
  std::deque<std::optional<std::string>> answers;  // cancelled once they run out
  std::vector<std::string> calls;

 private:
  // Logs the question before looking for an answer, so a cancelled dialog still shows up in calls.
  // A nullopt put in the queue also acts as a cancel.
  std::optional<std::string> Answer(const char* kind, const std::string& folder, const std::string& filter) {
    calls.push_back(std::string(kind) + " " + folder + " " + filter);
    if (answers.empty()) return std::nullopt;
    // Copied out first, because pop_front destroys the element that front refers to.
    std::optional<std::string> answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

class RecordingBoxes : public MessageBoxes {
 public:
  void ShowError(const std::string& text) override { errors.push_back(text); }
  std::vector<std::string> errors;
};

class RecordingHost : public FileCommandsHost {
 public:
  // The last caption is kept on its own for tests that care about the final title only, while
  // events also shows when it was set relative to the other updates.
  void SetCaption(const std::string& utf8) override {
    caption = utf8;
    events.push_back("caption " + utf8);
  }
  void SetFuncText(const std::string& cp1251) override { events.push_back("func " + cp1251); }
  int ChosenSlot() const override { return chosenSlot; }
  void ClearGraph() override { events.push_back("clear"); }

  // 0-based, so 1 stands for y2. A test sets it before the command, which takes from it the line
  // to pass to SetFuncText.
  int chosenSlot = 0;
  std::string caption = "Curvenest- New*";
  std::vector<std::string> events;
};

// The marker keeps a file that cannot be opened distinct from an empty one, so a comparison with
// expected bytes fails visibly.
std::string ReadBytes(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return "<unreadable>";
  return file.readAll().toStdString();
}

// GoogleTest builds a new fixture for each test, so the folder, the state and the recorders start
// fresh and nothing carries over between tests.
class FileCommandsTest : public ::testing::Test {
 protected:
  std::string PathOf(const char* name) const { return dir.filePath(name).toStdString(); }
  // Must match what RecordingDialogs::Answer builds: the kind, the start folder and the filter,
  // separated by spaces. The folder here is the one given to ctx.
  std::string SaveCall() const { return std::string("save /start/ ") + kProjectFilter; }
  std::string OpenCall() const { return std::string("open /start/ ") + kProjectFilter; }

  QTemporaryDir dir;
  PlotState state;
  RecordingDialogs dialogs;
  RecordingBoxes boxes;
  RecordingHost host;
  // Bound to the members above, so a test resets state by assigning to it and the context goes on
  // seeing the same object.
  FileCommandContext ctx{state, dialogs, boxes, host, "/start/"};
};

// The first Save has no file name and must ask; it sets FileName and FileNamed, which the second
// Save then uses without a dialog.
TEST_F(FileCommandsTest, SaveRightAfterStartAsksThenWritesWithoutAsking) {
  state.Formulas[0] = "sin(x)";
  const std::string path = PathOf("first.cvn");
  dialogs.answers = {path};
  SaveProject(ctx);
  EXPECT_EQ(dialogs.calls, std::vector<std::string>{SaveCall()});
  // Six characters of formula plus CR LF make the 8 bytes compared; the nine empty lines after
  // them are left out.
  EXPECT_EQ(ReadBytes(path).substr(0, 8), "sin(x)\r\n");
  EXPECT_EQ(state.FileName, path);
  EXPECT_TRUE(state.FileNamed);
  // Saving leaves the formula box and the graph alone, so the caption is the only event.
  EXPECT_EQ(host.events, std::vector<std::string>{"caption Curvenest - first.cvn"});

  state.Formulas[0] = "cos(x)";
  SaveProject(ctx);
  EXPECT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(ReadBytes(path).substr(0, 8), "cos(x)\r\n");
  EXPECT_EQ(host.events.size(), 1u);  // the caption stays
  EXPECT_TRUE(boxes.errors.empty());
}

// New clears FileNamed but leaves FileName, so Save has to decide by the flag. Going by a
// non-empty FileName would silently overwrite old.cvn with empty slots.
TEST_F(FileCommandsTest, OpenThenNewThenSaveAsksAgain) {
  const std::string path = PathOf("old.cvn");
  // The eight slots not listed are empty strings, so the file still has ten lines.
  ASSERT_TRUE(WriteProjectFile({"x", "x^2"}, path));
  dialogs.answers = {path};
  OpenProject(ctx);
  NewProject(ctx);
  // Open used up the only answer, so this dialog returns nullopt.
  SaveProject(ctx);  // cancelled
  EXPECT_EQ(dialogs.calls, (std::vector<std::string>{OpenCall(), SaveCall()}));
  EXPECT_EQ(state.FileName, path);
  EXPECT_FALSE(state.FileNamed);
  EXPECT_EQ(host.caption, "Curvenest - New*");
  EXPECT_TRUE(boxes.errors.empty());
}

// The path from the dialog is used as it is: no extension is added to the file or to the caption.
TEST_F(FileCommandsTest, SaveAsKeepsANameWithoutExtension) {
  const std::string path = PathOf("proj");
  dialogs.answers = {path};
  SaveProjectAs(ctx);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(path)));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(path + ".cvn")));
  EXPECT_EQ(host.caption, "Curvenest - proj");
}

// Opening replaces the formulas and drops Plotted, while scale, shift, marks and the armed zoom
// stay. The values set first differ from one another or from the defaults where possible, so a
// reset would be noticed.
TEST_F(FileCommandsTest, OpenReadsTheSlotsClearsPlottedAndKeepsTheView) {
  const std::string path = PathOf("view.cvn");
  ASSERT_TRUE(WriteProjectFile({"a", "b", "c"}, path));
  state.Plotted = true;
  state.ScaleX = state.ScaleY = 60;
  state.ShiftX = 12.5f;
  state.ShiftY = -40;
  state.TrigMarks = true;
  state.ZoomInArmed = true;
  // The file has ten lines, seven of them empty, so the read reaches y10 and must replace this
  // text with an empty one.
  state.Formulas[9] = "old";
  host.chosenSlot = 1;
  dialogs.answers = {path};

  OpenProject(ctx);
  EXPECT_FALSE(state.Plotted);
  EXPECT_EQ(state.ScaleX, 60);
  EXPECT_EQ(state.ShiftX, 12.5f);
  EXPECT_EQ(state.ShiftY, -40);
  EXPECT_TRUE(state.TrigMarks);
  EXPECT_EQ(state.Mode(), ClickMode::ZoomIn);
  EXPECT_EQ(state.Formulas[1], "b");
  EXPECT_EQ(state.Formulas[9], "");
  EXPECT_EQ(state.FileName, path);
  EXPECT_TRUE(state.FileNamed);
  // The order is part of the check: formula text, then caption, then clearing the graph. Slot 1 is
  // chosen, hence "b".
  EXPECT_EQ(host.events, (std::vector<std::string>{"func b", "caption Curvenest - view.cvn", "clear"}));
}

// Unlike Open, New leaves Plotted set and sets the caption before the formula text. It asks
// nothing, even with all ten slots filled.
TEST_F(FileCommandsTest, NewEmptiesTheSlotsAndKeepsPlotted) {
  state.Formulas = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
  state.Plotted = true;
  state.FileName = "/some/where.cvn";
  state.FileNamed = true;
  NewProject(ctx);
  EXPECT_EQ(state.Formulas, (std::array<std::string, kSlotCount>{}));
  EXPECT_TRUE(state.Plotted);
  EXPECT_FALSE(state.FileNamed);
  EXPECT_EQ(state.FileName, "/some/where.cvn");
  EXPECT_EQ(host.events, (std::vector<std::string>{"caption Curvenest - New*", "func ", "clear"}));
  EXPECT_TRUE(dialogs.calls.empty());
}

// With no answers queued both dialogs are cancelled. A cancel is no failure, so it shows no error
// box and sends nothing to the window.
TEST_F(FileCommandsTest, CancelledDialogsChangeNothing) {
  state.Formulas[0] = "x";
  OpenProject(ctx);
  SaveProjectAs(ctx);
  EXPECT_EQ(dialogs.calls, (std::vector<std::string>{OpenCall(), SaveCall()}));
  EXPECT_EQ(state.FileName, "");
  EXPECT_FALSE(state.FileNamed);
  EXPECT_EQ(state.Formulas[0], "x");
  EXPECT_TRUE(host.events.empty());
  EXPECT_TRUE(boxes.errors.empty());
}

// A project saved at a good path, then Save as to a path that cannot be
// written: one message, and the project stays the earlier file.
TEST_F(FileCommandsTest, FailedSaveAsIsReportedAndKeepsTheCurrentFile) {
  const std::string good = PathOf("good.cvn");
  // An ordinary file used as if it were a folder: a path below it cannot be created by any user,
  // root included, so the failure does not depend on permissions.
  const std::string plain = PathOf("plain");
  ASSERT_TRUE(WriteProjectFile({"x"}, plain));
  for (const std::string& bad : {dir.path().toStdString(), plain + "/child.cvn"}) {
    PlotState fresh;
    // Assigned in place because ctx refers to this object; it puts the second round back to an
    // unnamed project.
    state = fresh;
    host.events.clear();
    boxes.errors.clear();
    state.Formulas[0] = "sin(x)";
    // The first Save as takes the good path and the second the bad one.
    dialogs.answers = {good, bad};
    SaveProjectAs(ctx);
    const std::string saved = ReadBytes(good);
    // Makes the slots differ from the file, so a failed save that wrote to the good path after all
    // would change its bytes.
    state.Formulas[0] = "changed";

    SaveProjectAs(ctx);
    EXPECT_EQ(boxes.errors, std::vector<std::string>{"Не удалось сохранить файл " + bad});
    EXPECT_EQ(ReadBytes(good), saved);
    EXPECT_EQ(state.FileName, good);
    EXPECT_TRUE(state.FileNamed);
    EXPECT_EQ(host.caption, "Curvenest - good.cvn");
    // The one event is the caption of the first save; the failed one must add none.
    EXPECT_EQ(host.events.size(), 1u);
  }
}

TEST_F(FileCommandsTest, FailedSaveOfTheNamedFileIsReported) {
  // The project's file was replaced by a folder since it was opened.
  const std::string path = PathOf("gone.cvn");
  // A folder at the file's path makes the write fail for any user.
  ASSERT_TRUE(QDir(dir.path()).mkdir("gone.cvn"));
  state.FileName = path;
  state.FileNamed = true;
  SaveProject(ctx);
  // The project still has a name, so the failure is reported and Save does not fall back to asking
  // for another path.
  EXPECT_TRUE(dialogs.calls.empty());
  EXPECT_EQ(boxes.errors, std::vector<std::string>{"Не удалось сохранить файл " + path});
  EXPECT_TRUE(state.FileNamed);
  EXPECT_TRUE(host.events.empty());
}

// Where permissions hold, a folder that cannot be written keeps the old file
// whole, because the new one is never put in its place.
TEST_F(FileCommandsTest, SaveIntoAReadOnlyFolderKeepsTheOldFile) {
  // True means the test has already run in a child process and its result was reported here, so
  // this process must not run it again.
  if (testing::RanAsAnotherUser()) return;
  ASSERT_TRUE(QDir(dir.path()).mkdir("locked"));
  const QString locked = dir.filePath("locked");
  const std::string path = (locked + "/p.cvn").toStdString();
  ASSERT_TRUE(WriteProjectFile({"old"}, path));
  const std::string before = ReadBytes(path);
  // The folder can still be listed and entered, but no entry can be created, renamed or removed in
  // it.
  QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  if (access(locked.toLocal8Bit().constData(), W_OK) == 0) {
    // Write permission is given back on this path too, so that QTemporaryDir can delete the
    // folder's contents.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    testing::SkipWhereTheBitsDoNotHold(false);
    // The skip inside the helper returns only from the helper, so the test has to leave by itself.
    return;
  }
  state.FileName = path;
  state.FileNamed = true;
  state.Formulas[0] = "new";
  SaveProject(ctx);
  // Restored before the checks, so the folder can be cleaned up whatever they find.
  QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_EQ(boxes.errors.size(), 1u);
  EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(FileCommandsTest, OpenOfAnUnreadablePathShowsOneMessageAndChangesNothing) {
  const std::string current = PathOf("current.cvn");
  for (const std::string& bad : {PathOf("missing.cvn"), dir.path().toStdString()}) {
    // Set again in each round, so the second path is judged against a full project and not against
    // what the first left behind.
    state.Formulas = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    state.Plotted = true;
    state.FileName = current;
    state.FileNamed = true;
    boxes.errors.clear();
    dialogs.answers = {bad};
    OpenProject(ctx);
    EXPECT_EQ(boxes.errors, std::vector<std::string>{"Не удалось открыть файл " + bad});
    EXPECT_EQ(state.Formulas[0], "a");
    EXPECT_EQ(state.Formulas[9], "j");
    EXPECT_TRUE(state.Plotted);
    EXPECT_EQ(state.FileName, current);
    EXPECT_TRUE(state.FileNamed);
    EXPECT_TRUE(host.events.empty());
  }
}

// A project named on the command line: Open with its dialog already answered.
class CommandLineOpenTest : public FileCommandsTest {
 protected:
  // Passes on to the recording dialogs whatever it does not answer itself, so dialogs.calls shows
  // exactly which questions reached the user.
  PresetOpenPath preset{dialogs};
  // Shares state, boxes and host with ctx, so the two ways of opening can be compared on the same
  // objects.
  FileCommandContext presetCtx{state, preset, boxes, host, "/start/"};
};

TEST_F(CommandLineOpenTest, OpensExactlyAsOpenAfterItsDialog) {
  const std::string path = PathOf("some.cvn");
  ASSERT_TRUE(WriteProjectFile({"sin(x)", "", "x^2"}, path));
  // Gives both runs the same start. The old y10 and the set Plotted would survive if a run did not
  // really open the file.
  const auto prepare = [this] {
    state = PlotState();
    state.Plotted = true;
    state.Formulas[9] = "old";
    state.ScaleX = state.ScaleY = 40;
    host.chosenSlot = 2;
    host.events.clear();
  };
  prepare();
  dialogs.answers = {path};
  OpenProject(ctx);
  // A copy, since prepare overwrites state before the second run.
  const PlotState byDialog = state;
  const std::vector<std::string> dialogEvents = host.events;
  // Without this the dialog of the first run would be taken for one asked by the preset run.
  dialogs.calls.clear();

  prepare();
  preset.Preset(path);
  OpenProject(presetCtx);
  EXPECT_TRUE(dialogs.calls.empty());
  EXPECT_EQ(state.Formulas, byDialog.Formulas);
  EXPECT_EQ(state.Formulas[2], "x^2");
  EXPECT_EQ(state.FileName, path);
  EXPECT_TRUE(state.FileNamed);
  EXPECT_FALSE(state.Plotted);
  EXPECT_EQ(state.ScaleX, 40);
  EXPECT_EQ(host.events, dialogEvents);
  EXPECT_EQ(host.caption, "Curvenest - some.cvn");
  EXPECT_TRUE(boxes.errors.empty());

  // The preset answers once; the next Open and every Save ask the user.
  OpenProject(presetCtx);
  // Both this and the Open before it are cancelled, as no answers are left, so the project keeps
  // its path.
  SaveProjectAs(presetCtx);
  EXPECT_EQ(dialogs.calls, (std::vector<std::string>{OpenCall(), SaveCall()}));
  EXPECT_EQ(state.FileName, path);
}

TEST_F(CommandLineOpenTest, AnUnreadableFileShowsOpensMessageAndChangesNothing) {
  const std::string missing = PathOf("missing.cvn");
  state.Formulas[0] = "x";
  preset.Preset(missing);
  OpenProject(presetCtx);
  EXPECT_EQ(boxes.errors, std::vector<std::string>{"Не удалось открыть файл " + missing});
  EXPECT_EQ(state.Formulas[0], "x");
  EXPECT_FALSE(state.FileNamed);
  EXPECT_EQ(state.FileName, "");
  EXPECT_TRUE(host.events.empty());
  EXPECT_TRUE(dialogs.calls.empty());
  SaveProject(presetCtx);  // still unnamed, so Save asks
  EXPECT_EQ(dialogs.calls, std::vector<std::string>{SaveCall()});
}

TEST(CommandLineProject, TakesTheFirstArgumentMadeAbsolute) {
  // The native form is the raw byte string, so the expected paths can be joined and compared byte
  // for byte without any conversion.
  const std::string cwd = std::filesystem::current_path().native();
  const struct {
    std::vector<const char*> args;
    std::optional<std::string> project;
  } cases[] = {
      {{}, std::nullopt},
      {{"curvenest"}, std::nullopt},
      {{"curvenest", ""}, std::nullopt},
      {{"curvenest", "/home/pupil/some.cvn"}, "/home/pupil/some.cvn"},
      {{"curvenest", "/home/pupil/a.cvn", "b.cvn", "--help"}, "/home/pupil/a.cvn"},
      {{"curvenest", "some.cvn"}, cwd + "/some.cvn"},
      {{"curvenest", "work/\xe9\xf2\xee.cvn"}, cwd + "/work/\xe9\xf2\xee.cvn"},  // not UTF-8
  };
  // Covers no arguments, an empty one, absolute paths kept as given and relative ones put after
  // the current folder. Later arguments are ignored, even "--help".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : "(none)");
    // For an empty list data() may be null, so with a count of 0 the function must answer without
    // reading the array.
    EXPECT_EQ(CommandLineProject(static_cast<int>(c.args.size()), c.args.data()), c.project);
  }
}

// Only the slash separates folders: a backslash or a colon stays part of the name, and a path
// without a slash is shown whole.
TEST(CaptionForPath, NamesTheFileWithoutItsFolder) {
  const std::pair<const char*, const char*> cases[] = {
      {"/home/pupil/a.cvn", "Curvenest - a.cvn"},
      {"proj", "Curvenest - proj"},
      {"/tmp/back\\slash:colon.cvn", "Curvenest - back\\slash:colon.cvn"},
      {"/tmp/график.cvn", "Curvenest - график.cvn"},
  };
  for (const auto& [path, caption] : cases) EXPECT_EQ(CaptionForPath(path), caption);
}

}  // namespace
}  // namespace plotter
