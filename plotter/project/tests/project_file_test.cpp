// SPDX-License-Identifier: GPL-3.0-or-later
#include <ostream>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "plotter/project/project_file.h"

namespace plotter {
namespace {

using Slots = std::array<std::string, kSlotCount>;

// Opened without text mode, so CR LF pairs come back unchanged and the byte counts below hold.
std::string ReadBytes(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return "<unreadable>";
  return file.readAll().toStdString();
}

// Any earlier content is dropped, so a path can be used again with shorter bytes. A failed
// assertion ends only this helper and the calling test goes on.
void WriteBytes(const std::string& path, const std::string& bytes) {
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// Fills the slots with "old1" to "old10", so after a read any slot that was not reached can be
// told from one that was emptied.
Slots OldSlots() {
  Slots texts;
  for (int i = 0; i < kSlotCount; ++i) texts[i] = "old" + std::to_string(i + 1);
  return texts;
}

class ProjectFileTest : public ::testing::Test {
 protected:
  std::string PathOf(const char* name) const { return dir.filePath(name).toStdString(); }
  QTemporaryDir dir;
};

// The 29 bytes are 6 for "sin(x)", 3 for "x^2" and 2 for each of ten line breaks.
TEST_F(ProjectFileTest, WritesTenCrLfLinesWithoutHeader) {
  Slots texts;
  texts[0] = "sin(x)";
  texts[2] = "x^2";
  const std::string path = PathOf("example.cvn");
  ASSERT_TRUE(WriteProjectFile(texts, path));
  const std::string bytes = ReadBytes(path);
  EXPECT_EQ(bytes.size(), 29u);
  EXPECT_EQ(bytes, "sin(x)\r\n\r\nx^2\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");

  ASSERT_TRUE(WriteProjectFile(Slots{}, path));  // replaces the earlier file
  std::string tenEmptyLines;
  for (int i = 0; i < kSlotCount; ++i) tenEmptyLines += "\r\n";
  EXPECT_EQ(ReadBytes(path), tenEmptyLines);
  // The file has been replaced by now, and its owner must still be able to write to the new one.
  EXPECT_TRUE(QFile::permissions(QString::fromStdString(path)) & QFileDevice::WriteOwner);
}

TEST_F(ProjectFileTest, TenEmptyLinesEmptyEverySlotAndFunc) {
  const std::string path = PathOf("empty.cvn");
  ASSERT_TRUE(WriteProjectFile(Slots{}, path));
  EXPECT_EQ(ReadBytes(path).size(), 20u);
  Slots texts = OldSlots();
  std::optional<std::string> func;
  ASSERT_TRUE(ReadProjectFile(path, texts, 4, func));
  EXPECT_EQ(texts, Slots{});
  // An empty string and not nullopt: the read reached y5, and its line was empty.
  EXPECT_EQ(func, "");
}

// Texts are stored as plain bytes, with no trimming, no change of encoding and no cap on length.
TEST_F(ProjectFileTest, RoundTripKeepsEveryByteAndAnyLength) {
  Slots texts;
  texts[0] = "  x  +  1  ";
  // Starts at 0x20 because CR, LF and 0x1A have a meaning of their own in the file and would not
  // come back.
  for (int byte = 0x20; byte <= 0xFF; ++byte) texts[3] += static_cast<char>(byte);
  texts[5] = "\xF1\xE8\xED(x)";  // Cyrillic letters in Windows-1251
  for (int i = 0; i < 250; ++i) texts[9] += "x+1-";
  ASSERT_EQ(texts[9].size(), 1000u);

  const std::string path = PathOf("round.cvn");
  ASSERT_TRUE(WriteProjectFile(texts, path));
  std::size_t textBytes = 0;
  for (const std::string& text : texts) textBytes += text.size();
  // Beyond the texts there are only the ten CR LF pairs, 20 bytes.
  EXPECT_EQ(ReadBytes(path).size(), textBytes + 20);

  // Starting from old texts shows that the read really empties the slots whose lines are empty.
  Slots back = OldSlots();
  std::optional<std::string> func;
  ASSERT_TRUE(ReadProjectFile(path, back, 9, func));
  EXPECT_EQ(back, texts);
  EXPECT_EQ(func, texts[9]);
}

struct ReadCase {
  const char* name;
  std::string bytes;
  int chosenSlot;
  std::vector<std::string> expected;  // y1.. as read; the later slots keep "oldN"
  // Holds nullopt when the reads stop before chosenSlot, which differs from an empty line.
  std::optional<std::string> func;
};

// GoogleTest finds this by the argument's type and prints the case's name in place of a dump of
// its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadProjectFileTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadProjectFileTest, FillsTheSlotsTheReadsReach) {
  const ReadCase& c = GetParam();
  QTemporaryDir dir;
  const std::string path = dir.filePath("case.cvn").toStdString();
  WriteBytes(path, c.bytes);

  Slots texts = OldSlots();
  std::optional<std::string> func;
  ASSERT_TRUE(ReadProjectFile(path, texts, c.chosenSlot, func));
  Slots expected = OldSlots();
  // Puts the lines read over the old texts, so the comparison also checks that later slots are
  // untouched. The list may hold ten entries at most.
  for (std::size_t i = 0; i < c.expected.size(); ++i) expected[i] = c.expected[i];
  EXPECT_EQ(texts, expected);
  EXPECT_EQ(func, c.func);
}

// The last line gets a break too, so Lines(3, "\r\n") ends in one and a reader goes on to a
// fourth, empty line.
std::string Lines(int count, const char* lineBreak) {
  std::string bytes;
  for (int i = 1; i <= count; ++i) bytes += "l" + std::to_string(i) + lineBreak;
  return bytes;
}

// A line break is always followed by one more read, so three ended lines reach four slots and an
// empty file still empties y1. The 0x1A case stops right after "b" and leaves y3 alone. With
// "l1\r\nl2" only two slots are reached, so chosen slot 5 yields no text. The literal is split
// after \x1A because the "c" would otherwise count as a further hex digit. The names become test
// names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadProjectFileTest,
    ::testing::Values(
        ReadCase{"LineFeedsAlone", Lines(10, "\n"), 0,
                 {"l1", "l2", "l3", "l4", "l5", "l6", "l7", "l8", "l9", "l10"}, "l1"},
        ReadCase{"CarriageReturnInsideALine", "si\rn(x)\r\n", 0, {"sin(x)", ""}, "sin(x)"},
        ReadCase{"EndOfFileByteInTheMiddle", "a\r\nb\x1A" "c\r\nd\r\n", 1, {"a", "b"}, "b"},
        ReadCase{"ThreeLinesWithY2Chosen", Lines(3, "\r\n"), 1, {"l1", "l2", "l3", ""}, "l2"},
        ReadCase{"TwelveLines", Lines(12, "\r\n"), 9,
                 {"l1", "l2", "l3", "l4", "l5", "l6", "l7", "l8", "l9", "l10"}, "l10"},
        ReadCase{"LastLineWithoutLineBreak", "l1\r\nl2", 5, {"l1", "l2"}, std::nullopt},
        ReadCase{"EmptyFile", "", 0, {""}, ""},
        ReadCase{"EmptyLinesInBetween", "\r\n\r\nx", 2, {"", "", "x"}, "x"}),
    [](const ::testing::TestParamInfo<ReadCase>& param) { return std::string(param.param.name); });

TEST_F(ProjectFileTest, UnreadablePathsChangeNothing) {
  const std::string plain = PathOf("plain");
  WriteBytes(plain, "x");
  // A missing file, a folder and a path below an ordinary file fail in different ways, yet must
  // look the same to the caller.
  for (const std::string& path : {PathOf("missing.cvn"), dir.path().toStdString(), plain + "/child.cvn"}) {
    Slots texts = OldSlots();
    std::optional<std::string> func;
    EXPECT_FALSE(ReadProjectFile(path, texts, 0, func)) << path;
    EXPECT_EQ(texts, OldSlots());
    EXPECT_FALSE(func.has_value());
  }
}

// No project is longer than the limit: a file beyond it, a pipe and a
// pseudo-file that goes on for ever are refused at once or after the limit
// has been read, and change nothing.
TEST_F(ProjectFileTest, FilesBeyondTheLimitAndEndlessOnesAreRefused) {
  const QString sparse = dir.filePath(QStringLiteral("sparse.cvn"));
  {
    QFile file(sparse);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One byte over the limit, the smallest size that must be refused.
    ASSERT_TRUE(file.resize(kProjectFileLimit + 1));  // holes read as zeros; no disk is used
  }
  const QString fifo = dir.filePath(QStringLiteral("fifo.cvn"));
  // Nobody opens the pipe for writing, so a reader that opened it in the usual blocking way would
  // hang here.
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // The pagemap reports a size of 0, so it gets past a check of the size and has to be stopped by
  // counting what is read.
  for (const std::string& path : {sparse.toStdString(), fifo.toStdString(), std::string("/proc/self/pagemap")}) {
    Slots texts = OldSlots();
    EXPECT_FALSE(ReadProjectFile(path, texts).has_value()) << path;
    EXPECT_EQ(texts, OldSlots());
  }
}

// A pseudo-file stats as empty; one that ends is read as any file.
TEST_F(ProjectFileTest, APseudoFileThatEndsIsRead) {
  Slots texts = OldSlots();
  const std::optional<int> read = ReadProjectFile("/proc/self/comm", texts);
  // The file holds the process name and a line feed, so the reads reach y1 with the name and y2
  // with the empty rest.
  ASSERT_EQ(read, 2);
  // This is the name of the running test program, so renaming that program breaks the check.
  EXPECT_EQ(texts[0], "project_tests");
  EXPECT_EQ(texts[1], "");
  EXPECT_EQ(texts[2], "old3");
}

// The longest line keeps the file's own buffer: every slot still gets its line.
TEST_F(ProjectFileTest, LongLinesAreReadWhole) {
  const std::string shortLine = "x+1";
  const std::string longLine(300000, 'x');
  // The long line stands alone without a break, then between short ones, then before a line one
  // byte longer, so the longest is the first, second and second line in turn.
  for (const std::string& bytes : {longLine, shortLine + "\r\n" + longLine + "\r\n" + shortLine,
                                   longLine + "\n" + longLine + "x\r\n"}) {
    const std::string path = PathOf("long.cvn");
    WriteBytes(path, bytes);
    Slots texts = OldSlots();
    std::optional<std::string> func;
    ASSERT_TRUE(ReadProjectFile(path, texts, 1, func));
    Slots expected = OldSlots();
    std::size_t position = 0;
    std::string text = bytes;
    // The expected slots are worked out separately by the format's rules: drop CR, then cut at LF.
    std::erase(text, '\r');
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const std::size_t lineFeed = text.find('\n', position);
      expected[i] = text.substr(position, lineFeed == std::string::npos ? std::string::npos : lineFeed - position);
      // The piece without a line feed is the last one read, even when empty; the slots after it
      // keep their old texts.
      if (lineFeed == std::string::npos) break;
      position = lineFeed + 1;
    }
    // Compared as a plain condition, so a failure does not print strings of 300000 characters.
    EXPECT_TRUE(texts == expected);
  }
}

TEST_F(ProjectFileTest, UnwritablePathsReportFailure) {
  const std::string plain = PathOf("plain");
  WriteBytes(plain, "x");
  Slots texts;
  texts[0] = "x";
  EXPECT_FALSE(WriteProjectFile(texts, dir.path().toStdString()));
  EXPECT_FALSE(WriteProjectFile(texts, plain + "/child.cvn"));
  EXPECT_EQ(ReadBytes(plain), "x");
  // A failed write must not leave a visible extra file behind in the folder either.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"plain"});
}

}  // namespace
}  // namespace plotter
