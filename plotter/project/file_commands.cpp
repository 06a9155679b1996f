// SPDX-License-Identifier: GPL-3.0-or-later
#include "plotter/project/file_commands.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <filesystem>
#include <system_error>

#include "plotter/project/project_file.h"

namespace plotter {
namespace {

constexpr const char* kNewCaption = "Curvenest - New*";

// A local 8-bit path as UTF-8 for the window's texts.
std::string PathForDisplay(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path)).toStdString();
}

// Writes the slots to path; a failure is shown and reported back.
bool WriteOrReport(FileCommandContext& ctx, const std::string& path) {
  if (WriteProjectFile(ctx.state.Formulas, path)) return true;
  ctx.boxes.ShowError("Не удалось сохранить файл " + PathForDisplay(path));
  return false;
}

}  // namespace

std::string CannotOpenMessage(const std::string& path) { return "Не удалось открыть файл " + PathForDisplay(path); }

std::string CaptionForPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return "Curvenest - " + PathForDisplay(name);
}

std::optional<std::string> PresetOpenPath::AskOpenPath(const std::string& startFolder, const std::string& filter) {
  if (!preset_) return dialogs_.AskOpenPath(startFolder, filter);
  return std::exchange(preset_, std::nullopt);
}

std::optional<std::string> PresetOpenPath::AskSavePath(const std::string& startFolder, const std::string& filter) {
  return dialogs_.AskSavePath(startFolder, filter);
}

std::optional<std::string> CommandLineProject(int argc, const char* const* argv) {
  if (argc < 2 || argv[1] == nullptr || argv[1][0] == '\0') return std::nullopt;
  // Bytes stay bytes: a file name need not be valid in any encoding.
  const std::filesystem::path given(argv[1]);
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(given, error);
  return error ? given.native() : absolute.native();
}

void NewProject(FileCommandContext& ctx) {
  ctx.state.FileNamed = false;
  ctx.host.SetCaption(kNewCaption);
  for (std::string& text : ctx.state.Formulas) text.clear();
  ctx.host.SetFuncText(std::string());
  ctx.host.ClearGraph();
}

void OpenProject(FileCommandContext& ctx) {
  const std::optional<std::string> path = ctx.dialogs.AskOpenPath(ctx.startFolder, kProjectFilter);
  if (!path) return;
  const std::optional<int> read = ReadProjectFile(*path, ctx.state.Formulas);
  if (!read) {
    // Nothing was read, so the current project stays as it is.
    ctx.boxes.ShowError(CannotOpenMessage(*path));
    return;
  }
  ctx.state.FileName = *path;
  if (const int chosen = ctx.host.ChosenSlot(); chosen >= 0 && chosen < *read)
    ctx.host.SetFuncText(ctx.state.Formulas[static_cast<std::size_t>(chosen)]);
  ctx.state.FileNamed = true;
  ctx.host.SetCaption(CaptionForPath(*path));
  ctx.host.ClearGraph();
  ctx.state.Plotted = false;
}

void SaveProject(FileCommandContext& ctx) {
  if (ctx.state.FileNamed) {
    WriteOrReport(ctx, ctx.state.FileName);
    return;
  }
  SaveProjectAs(ctx);
}

void SaveProjectAs(FileCommandContext& ctx) {
  const std::optional<std::string> path = ctx.dialogs.AskSavePath(ctx.startFolder, kProjectFilter);
  if (!path) return;
  // A file that was not written does not become the current project.
  if (!WriteOrReport(ctx, *path)) return;
  ctx.state.FileName = *path;
  ctx.state.FileNamed = true;
  ctx.host.SetCaption(CaptionForPath(*path));
}

}  // namespace plotter
