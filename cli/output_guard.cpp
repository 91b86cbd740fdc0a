#include "cli/output_guard.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>
#include <unordered_map>

namespace tessaro {

namespace {

// What makes two names one file: the device and inode of an existing file
// (through links and any spelling), else the absolute, normalised path.
std::string FileKey(const std::string& path) {
  namespace fs = std::filesystem;
  struct stat st{};
  if (::stat(path.c_str(), &st) == 0) {
    return "i" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  }
  std::error_code e;
  const fs::path p = fs::weakly_canonical(fs::absolute(path, e), e);
  if (e) return "p" + fs::path(path).lexically_normal().string();
  return "p" + p.string();
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) { return FileKey(a) == FileKey(b); }

std::optional<std::string> OutputOverInput(const std::vector<NamedPath>& outputs,
                                           const std::vector<NamedPath>& inputs) {
  std::unordered_map<std::string, const NamedPath*> byKey;
  byKey.reserve(inputs.size());
  for (const NamedPath& in : inputs) {
    if (!in.path.empty()) byKey.emplace(FileKey(in.path), &in);
  }
  for (const NamedPath& out : outputs) {
    if (out.path.empty()) continue;
    const auto found = byKey.find(FileKey(out.path));
    if (found == byKey.end()) continue;
    const NamedPath& in = *found->second;
    return out.what + " " + out.path + " is the same file as " + in.what + " " + in.path +
           ": refused";
  }
  return std::nullopt;
}

}  // namespace tessaro
