// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>

#include "plotter/export/picture.h"

namespace plotter {

// The largest width and height of a picture drawn from the command line: a
// canvas of 10 000 × 10 000 pixels takes 400 MB.
inline constexpr int kLargestPictureSide = 10000;

// The options that set a picture's view from the command line, the same for
// every program that draws one: --size WxH, --scale, --shift-x, --shift-y,
// --trig and --precision, with the meanings of the window's controls.
class ViewOptions {
 public:
  explicit ViewOptions(QSize defaultSize);

  void AddTo(QCommandLineParser& parser) const;
  // Whether any of them was given.
  bool AnySet(const QCommandLineParser& parser) const;
  // Sets the view from the parsed options; the reason when one is wrong.
  std::optional<QString> Read(const QCommandLineParser& parser, PictureView& view) const;

 private:
  QSize defaultSize_;
  QCommandLineOption size_;
  QCommandLineOption scale_;
  QCommandLineOption shiftX_;
  QCommandLineOption shiftY_;
  QCommandLineOption trig_;
  QCommandLineOption precision_;
};

// The program's arguments, its name first, with each byte as the Latin-1
// character of its value: a file name that is no valid text passes through
// the parser unchanged, and RawBytes gives it back byte for byte.
QStringList RawArguments(int argc, const char* const* argv);
std::string RawBytes(const QString& rawArgument);
// A raw argument as text, decoded as the system decodes file names.
QString DecodedArgument(const QString& rawArgument);

}  // namespace plotter
