// SPDX-License-Identifier: GPL-3.0-or-later
#include "plotter/shell/qt_seams.h"

#include <unistd.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <algorithm>

#include "common/file_dialogs.h"

namespace plotter {

// Carries out requests for messages, paths, printing and web pages with Qt's dialogs and desktop
// services. Text comes in as UTF-8, while paths travel in the local 8-bit encoding and so pass
// through QFile::decodeName and encodeName. Every file dialog is set up by PrepareDialog and run
// by ChosenPath; the two project dialogs do this through AskPath, the picture dialog directly,
// because it must follow the chosen filter with its suffix in between. A cancelled file dialog
// yields nullopt.
QString QtFileFilter(const std::string& toolkitFilter) {
  // The toolkit form is pairs of "description|patterns", all joined by "|".
  const QStringList parts = QString::fromStdString(toolkitFilter).split(QLatin1Char('|'));
  QStringList filters;
  // A last part without a partner is dropped: "A|*.a;*.b|C" gives only "A (*.a *.b)". An empty
  // filter splits into one empty part and so adds nothing.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    // Both arguments go into one call, so a description that contains "%2" stays as it is and is
    // not filled with the patterns.
    filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
  }
  return filters.join(QStringLiteral(";;"));
}

std::string DialogStartFolder(const std::string& folder, const std::function<bool(const std::string&)>& writable,
                              const std::string& home) {
  return writable(folder) ? folder : home;
}

bool FolderWritable(const std::string& folder) { return !folder.empty() && access(folder.c_str(), W_OK) == 0; }

std::string HomeFolder() {
  QString home = QDir::homePath();
  // The root folder already ends in a slash; the test keeps it from becoming "//".
  if (!home.endsWith(QLatin1Char('/'))) home += QLatin1Char('/');
  return QFile::encodeName(home).toStdString();
}

void QtMessageBoxes::ShowError(const std::string& text) {
  QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationName(), QString::fromStdString(text),
                  QMessageBox::Ok, owner_);
  box.exec();
}

namespace {

// The file dialog as every dialog of the program sets it up.
void PrepareDialog(QFileDialog& dialog, const std::string& startFolder, const std::string& filter,
                   QFileDialog::AcceptMode mode) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(QtFileFilter(filter));
  const std::string folder = DialogStartFolder(startFolder, FolderWritable, HomeFolder());
  dialog.setDirectory(QFile::decodeName(QByteArray::fromStdString(folder)));
  FitFileDialog(dialog);  // Russian sizes, whole columns
}

std::optional<std::string> ChosenPath(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  return QFile::encodeName(chosen.first()).toStdString();
}

std::optional<std::string> AskPath(QWidget* owner, const std::string& startFolder, const std::string& filter,
                                   QFileDialog::AcceptMode mode) {
  QFileDialog dialog(owner);
  PrepareDialog(dialog, startFolder, filter, mode);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setDefaultSuffix(QString());
  return ChosenPath(dialog);
}

// "*.png" of the filter "Рисунок PNG (*.png)" gives "png".
QString SuffixOfFilter(const QString& nameFilter) {
  // Takes the first pattern only: in "JPEG (*.jpg *.jpeg)" the text after "*." is cut at the
  // space, giving "jpg". "(*)" holds no "*." and gives an empty suffix, so the name is left
  // without an extension.
  const qsizetype star = nameFilter.indexOf(QLatin1String("*."));
  if (star < 0) return QString();
  QString suffix = nameFilter.mid(star + 2);
  const qsizetype end = suffix.indexOf(QRegularExpression(QStringLiteral("[ ;)]")));
  return end < 0 ? suffix : suffix.left(end);
}

}  // namespace

std::optional<std::string> QtFileDialogs::AskOpenPath(const std::string& startFolder, const std::string& filter) {
  return AskPath(owner_, startFolder, filter, QFileDialog::AcceptOpen);
}

std::optional<std::string> QtFileDialogs::AskSavePath(const std::string& startFolder, const std::string& filter) {
  return AskPath(owner_, startFolder, filter, QFileDialog::AcceptSave);
}

std::optional<PictureDialogs::Choice> QtPictureDialogs::AskPicturePath(const std::string& startFolder,
                                                                      const std::string& filter) {
  QFileDialog dialog(owner_);
  PrepareDialog(dialog, startFolder, filter, QFileDialog::AcceptSave);
  const QStringList filters = dialog.nameFilters();
  // filterSelected reports only a later choice by the user, so the suffix of the filter shown
  // first is set here.
  if (!filters.isEmpty()) dialog.setDefaultSuffix(SuffixOfFilter(filters.front()));
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                   [&dialog](const QString& chosen) { dialog.setDefaultSuffix(SuffixOfFilter(chosen)); });
  const std::optional<std::string> path = ChosenPath(dialog);
  if (!path) return std::nullopt;
  // The index counts the filter pairs from 0 in the order given; the -1 of indexOf for a filter
  // not in the list becomes 0.
  return Choice{*path, static_cast<int>(std::max<qsizetype>(0, filters.indexOf(dialog.selectedNameFilter())))};
}

bool QtPictureDialogs::AskPrinter(QPrinter& printer) {
  QPrintDialog dialog(&printer, owner_);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
  // On acceptance the dialog has already put the user's settings into the printer, so the caller
  // needs only the yes or no.
  return dialog.exec() == QDialog::Accepted;
}

void QtUrlOpener::Open(const std::string& url) { QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); }

}  // namespace plotter
