#include "cli/output_guard.h"

#include <filesystem>
#include <system_error>

namespace tessaro {

bool SameFile(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  std::error_code ea, eb;
  if (fs::exists(a, ea) && fs::exists(b, eb)) {
    std::error_code e;
    const bool same = fs::equivalent(a, b, e);
    if (!e) return same;
  }
  std::error_code e1, e2;
  const fs::path pa = fs::weakly_canonical(fs::absolute(a, e1), e1);
  const fs::path pb = fs::weakly_canonical(fs::absolute(b, e2), e2);
  if (e1 || e2) return fs::path(a).lexically_normal() == fs::path(b).lexically_normal();
  return pa == pb;
}

std::optional<std::string> OutputOverInput(const std::vector<NamedPath>& outputs,
                                           const std::vector<NamedPath>& inputs) {
  for (const NamedPath& out : outputs) {
    if (out.path.empty()) continue;
    for (const NamedPath& in : inputs) {
      if (in.path.empty() || !SameFile(out.path, in.path)) continue;
      return out.what + " " + out.path + " is the same file as " + in.what + " " + in.path +
             ": refused";
    }
  }
  return std::nullopt;
}

}  // namespace tessaro
