// SPDX-License-Identifier: GPL-3.0-or-later
// ReadProjectFile on arbitrary bytes against the reading rules written out on
// their own; then writing the slots read and reading them again gives them
// back, in a file as long as their texts plus 20.
//
// Input: one byte choosing the slot shown in Items, then the file's bytes.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "fuzz/fuzz_support.h"
#include "plotter/project/project_file.h"

namespace {

using namespace plotter;
using Slots = std::array<std::string, kSlotCount>;

// A folder of this process's own, removed again when the process ends.
struct WorkFolderOwner {
  WorkFolderOwner() : path(Base() / ("project_file_fuzz." + std::to_string(getpid()))) {
    std::filesystem::create_directories(path);
  }
  // In memory where there is such a folder: the atomic save's sync to disk
  // would otherwise set the pace.
  static std::filesystem::path Base() {
    std::error_code error;
    if (std::filesystem::is_directory("/dev/shm", error) && access("/dev/shm", W_OK) == 0) return "/dev/shm";
    return std::filesystem::temp_directory_path();
  }
  ~WorkFolderOwner() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

const std::filesystem::path& WorkFolder() {
  static const WorkFolderOwner owner;
  return owner.path;
}

Slots OldSlots() {
  Slots texts;
  for (int i = 0; i < kSlotCount; ++i) texts[i] = "old" + std::to_string(i + 1);
  return texts;
}

// Text-mode reading: 0x1A ends the file, CR vanishes, LF ends a line. Reads
// go on until one meets the end of the file; that read still gives its
// (possibly empty) line. Only the first ten reads reach a slot.
void ModelRead(std::string_view bytes, Slots& slots, int chosen, std::optional<std::string>& func) {
  bytes = bytes.substr(0, bytes.find('\x1A'));
  std::size_t at = 0;
  for (int k = 0; k < kSlotCount; ++k) {
    std::string line;
    bool metEnd = true;
    while (at < bytes.size()) {
      const char c = bytes[at++];
      if (c == '\n') {
        metEnd = false;
        break;
      }
      if (c != '\r') line += c;
    }
    slots[k] = line;
    if (k == chosen) func = line;
    if (metEnd) return;
  }
}

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int chosen = data[0] % kSlotCount;
  const std::string_view bytes = fuzz::AsText(data + 1, size - 1);
  const std::string path = (WorkFolder() / "input.cvn").string();
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  Slots read = OldSlots();
  std::optional<std::string> func;
  fuzz::Check(ReadProjectFile(path, read, chosen, func), "a plain file could not be read", bytes);
  Slots model = OldSlots();
  std::optional<std::string> modelFunc;
  ModelRead(bytes, model, chosen, modelFunc);
  fuzz::Check(read == model, "slots read differ from the reading rules", bytes);
  fuzz::Check(func == modelFunc, "the formula box got another text than the reading rules give", bytes);

  const std::string copy = (WorkFolder() / "copy.cvn").string();
  fuzz::Check(WriteProjectFile(read, copy), "the slots could not be written");
  std::string expected;
  for (const std::string& text : read) expected += text + "\r\n";
  const std::string written = FileBytes(copy);
  std::size_t textBytes = 0;
  for (const std::string& text : read) textBytes += text.size();
  fuzz::Check(written.size() == textBytes + 20, "file length is not the text lengths plus 20", bytes);
  fuzz::Check(written == expected, "file is not the ten slot texts as CR LF lines", bytes);

  Slots back = OldSlots();
  std::optional<std::string> backFunc;
  fuzz::Check(ReadProjectFile(copy, back, chosen, backFunc), "a written file could not be read");
  fuzz::Check(back == read, "write then read does not give the slots back", bytes);
  fuzz::Check(backFunc == read[static_cast<std::size_t>(chosen)], "write then read gives Func another text",
              bytes);
  return 0;
}
