// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/text_cell.h"

#include <QFont>
#include <QFontMetrics>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QStyle>
#include <QStyleOption>
#include <QtEndian>
#include <algorithm>
#include <cmath>

namespace {

// Works out how high a line of text stands from the Windows ascent and descent in the font's own
// tables, and draws labels whose lines are that far apart. TextCellHeight reads the tables and
// falls back on Qt's height where they cannot serve. CellLabel uses it both to ask for room and to
// place its lines, so the two must keep counting lines and margins alike. The constants are byte
// offsets into the font's head and OS/2 tables.
constexpr qsizetype kHeadUnitsPerEm = 18;
constexpr qsizetype kOs2WinAscent = 74;
constexpr qsizetype kOs2WinDescent = 76;

// Font tables are big-endian. There is no bounds check, so the caller makes sure that two bytes
// are there.
quint16 Read16(const QByteArray& table, qsizetype at) {
  return qFromBigEndian<quint16>(table.constData() + at);
}

}  // namespace

int TextCellHeight(const QFont& font) {
  const int fallback = QFontMetrics(font).height();
  const QRawFont raw = QRawFont::fromFont(font);
  if (!raw.isValid()) return fallback;
  // A face without outlines draws from its bitmap strikes, each in a cell of
  // its own, which Qt's height is.
  const QList<quint32> glyphs = raw.glyphIndexesForString(QStringLiteral("x"));
  if (glyphs.isEmpty() || raw.pathForGlyph(glyphs.front()).isEmpty()) return fallback;
  const QByteArray head = raw.fontTable("head");
  const QByteArray os2 = raw.fontTable("OS/2");
  // The descent is the last field read from OS/2, so its check covers the ascent before it.
  if (head.size() < kHeadUnitsPerEm + 2 || os2.size() < kOs2WinDescent + 2) return fallback;
  const int unitsPerEm = Read16(head, kHeadUnitsPerEm);
  const int ascent = Read16(os2, kOs2WinAscent);
  const int descent = Read16(os2, kOs2WinDescent);
  const double pixels = raw.pixelSize();
  // Written as a negation so that a NaN size also falls back. Below 1e4 pixels even 65535 units at
  // one unit per em stay within int.
  if (unitsPerEm <= 0 || ascent + descent <= 0 || !(pixels > 0 && pixels < 1e4)) return fallback;
  // Ascent and descent are rounded apart: 1050 and 250 units of 1000 at 10 pixels give 11 + 3 =
  // 14, where rounding their sum would give 13.
  const auto scaled = [&](int units) { return static_cast<int>(std::lround(units * pixels / unitsPerEm)); };
  return scaled(ascent) + scaled(descent);
}

// A negative indent is QLabel's automatic one: with a frame, half the width of an x less the
// margin, without a frame none. An x of 6 pixels and a margin of 0 give 3; a margin of 5 gives -2,
// raised to 0.
int LabelIndent(const QLabel& label) {
  int indent = label.indent();
  if (indent < 0 && label.frameWidth() > 0)
    indent = label.fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - label.margin();
  return std::max(0, indent);
}

CellLabel::CellLabel(QWidget* parent) : CellLabel(QString(), parent) {}

CellLabel::CellLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  // Keeps QLabel from reading markup, as paintEvent draws the text literally.
  setTextFormat(Qt::PlainText);
}

QSize CellLabel::sizeHint() const {
  const QMargins frame = contentsMargins();
  // Must agree with the split in paintEvent, which also keeps empty lines. Two lines at a cell of
  // 13 with a margin of 2 and no frame make 30.
  const int lines = static_cast<int>(text().count(QLatin1Char('\n'))) + 1;
  const int height = lines * TextCellHeight(font()) + frame.top() + frame.bottom() + 2 * margin();
  return QSize(QLabel::sizeHint().width(), height);
}

// The same as the hint, so a layout does not squeeze lines out of sight.
QSize CellLabel::minimumSizeHint() const { return sizeHint(); }

// Replaces QLabel's painting altogether, so frame, margin, indent and direction are handled here.
void CellLabel::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  drawFrame(&painter);
  const bool rightToLeft = text().isRightToLeft();
  const Qt::Alignment align =
      QStyle::visualAlignment(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight, alignment());
  QRect content = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  const int indentation = LabelIndent(*this);
  if (indentation > 0) {
    if (align & Qt::AlignLeft) content.setLeft(content.left() + indentation);
    if (align & Qt::AlignRight) content.setRight(content.right() - indentation);
    if (align & Qt::AlignTop) content.setTop(content.top() + indentation);
  }
  // A one-line label fits its text's height exactly, so vertical centring
  // puts the line at the top of its cell.
  const int flags = static_cast<int>(align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter |
                    (rightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
  const int cell = TextCellHeight(font());
  const int lineHeight = fontMetrics().height();
  QStyleOption option;
  option.initFrom(this);
  const QStringList lines = text().split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    // The rectangle is as high as Qt's line, not the cell, so the leading falls below the text.
    // Lines are stacked from the top whatever the label's vertical alignment.
    const QRect line(content.left(), content.top() + static_cast<int>(i) * cell, content.width(), lineHeight);
    style()->drawItemText(&painter, line, flags, option.palette, isEnabled(), lines[i], foregroundRole());
  }
}
