// SPDX-License-Identifier: GPL-3.0-or-later
#include "plotter/export/view_options.h"

#include <QFile>
#include <QRegularExpression>
#include <cmath>

#include "plotter/navigation/navigation.h"

namespace plotter {

namespace {

// A float option within [lo, hi]; nullopt for text that is no such number.
std::optional<float> FloatWithin(const QString& text, float lo, float hi) {
  bool ok = false;
  // toFloat reads text in the C locale, so "0,5" is refused whatever the user's locale.
  const float value = text.toFloat(&ok);
  // toFloat also accepts "nan" and "inf". NaN would slip through both range comparisons, which are
  // false for it, so finiteness is tested separately.
  if (!ok || !std::isfinite(value) || value < lo || value > hi) return std::nullopt;
  return value;
}

}  // namespace

// Scale and both shifts carry default texts, which Read relies on when the option is absent. Size
// and precision have none: Read tests for the first, and an absent precision yields empty text.
ViewOptions::ViewOptions(QSize defaultSize)
    : defaultSize_(defaultSize),
      size_(QStringLiteral("size"),
            QStringLiteral("Размер рисунка в пикселях, от 1 до %1 (по умолчанию %2x%3).")
                .arg(kLargestPictureSide)
                .arg(defaultSize.width())
                .arg(defaultSize.height()),
            QStringLiteral("ШxВ")),
      scale_(QStringLiteral("scale"),
             QStringLiteral("Масштаб: пикселей на единицу по обеим осям, от 20 (1:1, по умолчанию) до 20971520."),
             QStringLiteral("n"), QStringLiteral("20")),
      shiftX_(QStringLiteral("shift-x"),
              QStringLiteral("Сдвиг начала координат от середины рисунка вправо, в пикселях (по умолчанию 0)."),
              QStringLiteral("px"), QStringLiteral("0")),
      shiftY_(QStringLiteral("shift-y"),
              QStringLiteral("Сдвиг начала координат от середины рисунка вниз, в пикселях (по умолчанию 0)."),
              QStringLiteral("px"), QStringLiteral("0")),
      trig_(QStringLiteral("trig"), QStringLiteral("Тригонометрическая разметка оси x (через пи).")),
      precision_(QStringLiteral("precision"),
                 QStringLiteral("Точность, прочитанная как текст поля «Точность:» (по умолчанию пусто, то есть 1000)."),
                 QStringLiteral("N")) {}

// Has to run before the parser processes the arguments, or AnySet and Read ask it about options it
// does not know.
void ViewOptions::AddTo(QCommandLineParser& parser) const {
  parser.addOptions({size_, scale_, shiftX_, shiftY_, trig_, precision_});
}

bool ViewOptions::AnySet(const QCommandLineParser& parser) const {
  // isSet ignores default values, so an explicit "--scale 20" counts as given although it changes
  // nothing.
  for (const QCommandLineOption* option : {&size_, &scale_, &shiftX_, &shiftY_, &trig_, &precision_})
    if (parser.isSet(*option)) return true;
  return false;
}

// nullopt means success. On an error the view may already hold the new size, so the caller should
// not draw from it.
std::optional<QString> ViewOptions::Read(const QCommandLineParser& parser, PictureView& view) const {
  view.Width = defaultSize_.width();
  view.Height = defaultSize_.height();
  if (parser.isSet(size_)) {
    // Five digits at most keep toInt from overflowing: "99999x1" parses and then fails the upper
    // bound, while text that does not match becomes 0 and fails the lower one.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$")).match(parser.value(size_));
    const int w = match.hasMatch() ? match.captured(1).toInt() : 0;
    const int h = match.hasMatch() ? match.captured(2).toInt() : 0;
    if (w < 1 || h < 1 || w > kLargestPictureSide || h > kLargestPictureSide)
      return QStringLiteral("неправильный размер --size %1 (нужно ШxВ, от 1 до %2)")
          .arg(DecodedArgument(parser.value(size_)))
          .arg(kLargestPictureSide);
    view.Width = w;
    view.Height = h;
  }
  // Without --scale, value() returns the default "20", which passes through the same check.
  const std::optional<float> scale = FloatWithin(parser.value(scale_), kSmallestScale, kLargestScale);
  if (!scale) return QStringLiteral("неправильный масштаб --scale (число от 20 до 20971520)");
  const std::optional<float> shiftX = FloatWithin(parser.value(shiftX_), -kShiftLimit, kShiftLimit);
  const std::optional<float> shiftY = FloatWithin(parser.value(shiftY_), -kShiftLimit, kShiftLimit);
  if (!shiftX || !shiftY) return QStringLiteral("неправильный сдвиг --shift-x или --shift-y (число пикселей)");
  view.Scale = *scale;
  view.ShiftX = *shiftX;
  view.ShiftY = *shiftY;
  view.TrigMarks = parser.isSet(trig_);
  // Precision is not checked here; its text goes on as UTF-8.
  view.PrecisionText = DecodedArgument(parser.value(precision_)).toStdString();
  return std::nullopt;
}

QStringList RawArguments(int argc, const char* const* argv) {
  QStringList arguments;
  // A null entry becomes an empty argument, so later ones keep their positions.
  for (int i = 0; i < argc; ++i) arguments << QString::fromLatin1(argv[i] ? argv[i] : "");
  return arguments;
}

// Lossless only for characters up to U+00FF, so pass raw arguments here, not decoded text.
std::string RawBytes(const QString& rawArgument) { return rawArgument.toLatin1().toStdString(); }

// In a UTF-8 locale the bytes D0 A8 arrive as two characters and leave as the single letter "Ш".
QString DecodedArgument(const QString& rawArgument) { return QFile::decodeName(rawArgument.toLatin1()); }

}  // namespace plotter
