// SPDX-License-Identifier: GPL-3.0-or-later
#include "plotter/shell/qt_seams.h"

#include <unistd.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QStringList>
#include <QUrl>

#include "common/file_dialogs.h"

namespace plotter {

QString QtFileFilter(const std::string& toolkitFilter) {
  // The toolkit form is pairs of "description|patterns", all joined by "|".
  const QStringList parts = QString::fromStdString(toolkitFilter).split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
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
  if (!home.endsWith(QLatin1Char('/'))) home += QLatin1Char('/');
  return QFile::encodeName(home).toStdString();
}

void QtMessageBoxes::ShowError(const std::string& text) {
  QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationName(), QString::fromStdString(text),
                  QMessageBox::Ok, owner_);
  box.exec();
}

namespace {

std::optional<std::string> AskPath(QWidget* owner, const std::string& startFolder, const std::string& filter,
                                   QFileDialog::AcceptMode mode) {
  QFileDialog dialog(owner);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(QtFileFilter(filter));
  const std::string folder = DialogStartFolder(startFolder, FolderWritable, HomeFolder());
  dialog.setDirectory(QFile::decodeName(QByteArray::fromStdString(folder)));
  dialog.setDefaultSuffix(QString());
  FitFileDialog(dialog);  // Russian sizes, whole columns
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  return QFile::encodeName(chosen.first()).toStdString();
}

}  // namespace

std::optional<std::string> QtFileDialogs::AskOpenPath(const std::string& startFolder, const std::string& filter) {
  return AskPath(owner_, startFolder, filter, QFileDialog::AcceptOpen);
}

std::optional<std::string> QtFileDialogs::AskSavePath(const std::string& startFolder, const std::string& filter) {
  return AskPath(owner_, startFolder, filter, QFileDialog::AcceptSave);
}

void QtUrlOpener::Open(const std::string& url) { QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); }

}  // namespace plotter
