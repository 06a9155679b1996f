// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/wine_fonts.h"

#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {

// Checks SplitBitmapStrikes on small fonts built in memory. Font writes a header, one table record
// and a strike index of 48-byte records, with numbers big-endian as in font files. One test splits
// such a font and compares the faces byte by byte; the other damages one part at a time and
// expects no face at all. The constants give the places of the parts: the index starts at 12 + 16
// = 28 and its first record at 36.
constexpr int kDirectory = 12;           // sfnt header; one table record follows
constexpr int kIndex = kDirectory + 16;  // where the fixture's EBLC table starts
constexpr int kRecord = 48;

// Writes four bytes without a bounds check, so at + 4 must not pass the end of data.
void Put32(QByteArray& data, int at, quint32 value) { qToBigEndian(value, data.data() + at); }
quint32 Get32(const QByteArray& data, int at) { return qFromBigEndian<quint32>(data.constData() + at); }

// A font whose only table is a strike index of the given ascents; every
// record's other bytes are its own number, so a copied record can be told apart.
QByteArray Font(std::initializer_list<int> ascents, const char* tag = "EBLC") {
  const auto strikes = static_cast<int>(ascents.size());
  // Two ascents make 28 + 8 + 96 = 132 bytes.
  QByteArray font(kIndex + 8 + kRecord * strikes, '\0');
  Put32(font, 0, 0x00010000);
  qToBigEndian<quint16>(1, font.data() + 4);
  font.replace(kDirectory, 4, tag);
  Put32(font, kDirectory + 8, kIndex);
  Put32(font, kDirectory + 12, static_cast<quint32>(8 + kRecord * strikes));
  Put32(font, kIndex, 0x00020000);
  Put32(font, kIndex + 4, static_cast<quint32>(strikes));
  int k = 0;
  for (int ascent : ascents) {
    char* record = font.data() + kIndex + 8 + kRecord * k;
    // The fill comes first, as the ascent and the cell are written over it.
    std::fill_n(record, kRecord, static_cast<char>(k + 1));
    record[16] = static_cast<char>(ascent);
    // Kept different from the ascent, so that a face whose cell was not rewritten fails the test.
    record[44] = record[45] = static_cast<char>(ascent + 3);  // the cell, as the file names it
    ++k;
  }
  return font;
}

TEST(SplitBitmapStrikes, OneFacePerStrikeSizedByItsAscent) {
  const QByteArray font = Font({11, 13, 16});
  const QList<QByteArray> faces = SplitBitmapStrikes(font);
  ASSERT_EQ(faces.size(), 3);
  for (int k = 0; k < 3; ++k) {
    const QByteArray& face = faces[k];
    ASSERT_EQ(face.size(), font.size()) << k;
    EXPECT_EQ(Get32(face, kIndex + 4), 1u) << k;
    QByteArray expected = font.mid(kIndex + 8 + kRecord * k, kRecord);
    // The strike of ascent 11 goes in with a cell of 14 and must come out with 11.
    expected[44] = expected[45] = expected[16];
    EXPECT_EQ(face.mid(kIndex + 8, kRecord), expected) << k;
    // Around the strike count and the first record nothing may change; the later records stay in
    // place, which keeps the file's size.
    EXPECT_EQ(face.left(kIndex + 4), font.left(kIndex + 4)) << k;
    EXPECT_EQ(face.mid(kIndex + 8 + kRecord), font.mid(kIndex + 8 + kRecord)) << k;
  }
}

TEST(SplitBitmapStrikes, MalformedDataGivesNoFace) {
  const QByteArray good = Font({11, 13});
  struct Case {
    const char* what;
    QByteArray data;
  };
  // One bad strike refuses the whole font: the ascents 11 and -13 give no face, not one.
  std::vector<Case> cases = {
      {"empty", QByteArray()},
      {"shorter than the header", good.left(11)},
      {"directory cut short", good.left(kDirectory + 8)},
      {"no strike index", Font({11}, "glyf")},
      {"index cut short", good.left(good.size() - 1)},
      {"negative ascent", Font({11, -13})},
      {"zero ascent", Font({0})},
  };
  QByteArray beyond = good;
  // The index is 104 bytes long, so offset plus length, added in 32 bits, would wrap to 88 and
  // seem to lie within the 132 bytes.
  Put32(beyond, kDirectory + 8, 0xFFFFFFF0u);
  cases.push_back({"index beyond the end", beyond});
  QByteArray longer = good;
  // Here 28 plus the length would wrap to 27 in 32 bits.
  Put32(longer, kDirectory + 12, 0xFFFFFFFFu);
  cases.push_back({"index longer than the file", longer});
  QByteArray many = good;
  // Three strikes need 8 + 144 = 152 bytes, and the index has 104.
  Put32(many, kIndex + 4, 3);
  cases.push_back({"more strikes than the index holds", many});
  QByteArray huge = good;
  Put32(huge, kIndex + 4, 0xFFFFFFFFu);
  cases.push_back({"absurd strike count", huge});
  QByteArray tables = good;
  qToBigEndian<quint16>(0xFFFF, tables.data() + 4);
  // With the tag cleared, a search that trusted the count would read on past the end.
  Put32(tables, kDirectory, 0);  // the only record no longer names the index
  cases.push_back({"table count past the end", tables});
  for (const auto& c : cases) EXPECT_TRUE(SplitBitmapStrikes(c.data).isEmpty()) << c.what;
}

}  // namespace
