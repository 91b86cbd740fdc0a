// libFuzzer target: the scan list of a batch, from a --files-from list and
// from folders. The input is split at its first 0xFF byte: before it, the
// bytes of a list file (ReadNameList); after it, a script that builds a small
// tree in a fresh folder, three bytes an entry: the kind (file with a
// picture's first bytes, other file, folder, FIFO, link to an earlier entry,
// link to nothing, unreadable folder), the parent (an earlier folder) and a
// name byte. ListScans over it, flat and recursive, must end without waiting
// on a FIFO and list only regular files (or links to nothing) inside it, in
// sorted order. Built by bench/fuzz.sh, not by CMake.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "reading/scan_list.h"

namespace {

namespace fs = std::filesystem;
using namespace tessaro;

void CheckNames(const std::string& text) {
  std::istringstream in(text);
  const NameList list = ReadNameList(in, "list");
  for (const std::string& name : list.names) {
    if (name.empty() || name.find('\0') != std::string::npos ||
        name.find('\n') != std::string::npos) {
      __builtin_trap();
    }
  }
  const size_t nulLines = static_cast<size_t>(
      std::count_if(list.problems.begin(), list.problems.end(),
                    [](const std::string& p) { return p.find("a NUL byte") != std::string::npos; }));
  if (nulLines != list.problems.size()) __builtin_trap();
}

void CheckTree(const uint8_t* data, size_t size) {
  static int counter = 0;
  const fs::path root = fs::temp_directory_path() /
                        ("tessaro-fuzz-list-" + std::to_string(::getpid()) + "-" +
                         std::to_string(++counter));
  fs::remove_all(root);
  fs::create_directories(root);
  std::vector<fs::path> folders{root};
  std::vector<fs::path> entries;
  for (size_t i = 0; i + 3 <= size && entries.size() < 64; i += 3) {
    const fs::path parent = folders[data[i + 1] % folders.size()];
    const fs::path path = parent / ("n" + std::to_string(data[i + 2]) + "-" + std::to_string(i));
    std::error_code e;
    switch (data[i] % 7) {
      case 0:
        std::ofstream(path) << "BM picture";
        break;
      case 1:
        std::ofstream(path) << "notes";
        break;
      case 2:
        fs::create_directory(path, e);
        folders.push_back(path);
        break;
      case 3:
        ::mkfifo(path.c_str(), 0600);
        break;
      case 4:
        if (!entries.empty()) fs::create_symlink(entries[data[i + 2] % entries.size()], path, e);
        break;
      case 5:
        fs::create_symlink(root / "nowhere", path, e);
        break;
      case 6:
        fs::create_directory(path, e);
        ::chmod(path.c_str(), 0);
        break;
    }
    entries.push_back(path);
  }
  for (const bool recursive : {false, true}) {
    const ScanList list = ListScans({root.string()}, recursive);
    if (!std::is_sorted(list.files.begin(), list.files.end())) __builtin_trap();
    for (const std::string& file : list.files) {
      if (file.compare(0, root.string().size(), root.string()) != 0) __builtin_trap();
      std::error_code e;
      const fs::file_status status = fs::status(file, e);
      if (status.type() != fs::file_type::regular && status.type() != fs::file_type::not_found) {
        __builtin_trap();
      }
    }
  }
  for (const fs::path& folder : folders) ::chmod(folder.c_str(), 0700);
  fs::remove_all(root);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto* split = std::find(data, data + size, uint8_t{0xFF});
  CheckNames(std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(split - data)));
  if (split != data + size) CheckTree(split + 1, static_cast<size_t>(data + size - split - 1));
  return 0;
}
