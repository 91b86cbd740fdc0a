/*
 * Looks for a file by testing whether it exists at each candidate path, the second worked out from
 * the running program's own location, which Linux gives under /proc.
 */
#include "reading/data_files.h"

#include <filesystem>
#include <system_error>

namespace tessaro {

std::string ProgramDataFolder() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || self.empty()) return "";
  // From /opt/x/bin/prog the first parent_path() gives /opt/x/bin, the second /opt/x.
  return (self.parent_path().parent_path() / "share" / "tessaro").string();
}

std::string FindDataFile(const std::string& name) {
  std::error_code error;
  if (std::filesystem::exists(name, error)) return name;
  const std::string folder = ProgramDataFolder();
  if (!folder.empty()) {
    const std::filesystem::path shipped = std::filesystem::path(folder) / name;
    if (std::filesystem::exists(shipped, error)) return shipped.string();
  }
  return name;
}

}  // namespace tessaro
