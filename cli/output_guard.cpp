/*
 * Reduces each path to a text key, puts one list in a hash map and looks the other up in it. Plain
 * outputs are looked up among the inputs; for paged outputs the bases are the map, and each
 * input's name is taken apart to find the base it could come from, since the page numbers are not
 * known beforehand. Keys depend on which files exist at the time of the call.
 */
#include "cli/output_guard.h"

#include <sys/stat.h>

#include <filesystem>
#include <string_view>
#include <system_error>
#include <unordered_map>

namespace tessaro {

namespace {

// What makes two names one file: the device and inode of an existing file
// (through links and any spelling), else the absolute, normalised path.
std::string FileKey(const std::string& path) {
  namespace fs = std::filesystem;
  struct stat st{};
  // stat follows links. The leading "i" or "p" keeps an inode key from ever equalling a path key.
  if (::stat(path.c_str(), &st) == 0) {
    return "i" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  }
  std::error_code e;
  // Links in the part of the path that exists are resolved, so a new file named through a linked
  // folder gets the same key as through the real one.
  const fs::path p = fs::weakly_canonical(fs::absolute(path, e), e);
  if (e) return "p" + fs::path(path).lexically_normal().string();
  return "p" + p.string();
}

// The folder of a path (by FileKey), the name's stem and extension: what a
// base name and a page name made from it share.
std::string PagedKey(const std::filesystem::path& path, const std::string& stem) {
  // A bare name has an empty parent; "." gives "deck.png" and "./deck.png" the same folder key.
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  return FileKey(folder.string()) + "/" + stem + "\n" + path.extension().string();
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) { return FileKey(a) == FileKey(b); }

std::optional<std::string> OutputOverInput(const std::vector<NamedPath>& outputs,
                                           const std::vector<NamedPath>& inputs) {
  std::unordered_map<std::string, const NamedPath*> byKey;
  byKey.reserve(inputs.size());
  for (const NamedPath& in : inputs) {
    // emplace keeps the first input of several with one key, so that is the one the message names.
    // The map points into inputs, which outlives it.
    if (!in.path.empty()) byKey.emplace(FileKey(in.path), &in);
  }
  for (const NamedPath& out : outputs) {
    // An empty path stands for no file and is passed over, as among the inputs.
    if (out.path.empty()) continue;
    const auto found = byKey.find(FileKey(out.path));
    if (found == byKey.end()) continue;
    const NamedPath& in = *found->second;
    return out.what + " " + out.path + " is the same file as " + in.what + " " + in.path +
           ": refused";
  }
  return std::nullopt;
}

std::optional<std::string> PagedOutputOverInput(const std::vector<NamedPath>& bases,
                                                const std::vector<NamedPath>& inputs) {
  namespace fs = std::filesystem;
  std::unordered_map<std::string, const NamedPath*> byKey;
  byKey.reserve(bases.size());
  for (const NamedPath& base : bases) {
    if (base.path.empty()) continue;
    const fs::path p(base.path);
    byKey.emplace(PagedKey(p, p.stem().string()), &base);
  }
  static constexpr std::string_view kPage = "-page";
  for (const NamedPath& in : inputs) {
    const fs::path p(in.path);
    const std::string stem = p.stem().string();
    // The last "-page" counts: "a-page1-page2" is page 2 of the base stem "a-page1".
    const size_t at = stem.rfind(kPage);
    if (at == std::string::npos || at + kPage.size() == stem.size()) continue;
    const std::string number = stem.substr(at + kPage.size());
    // Only digits make a page number, so "deck-page2b" is not taken for a page of "deck".
    if (number.find_first_not_of("0123456789") != std::string::npos) continue;
    const auto found = byKey.find(PagedKey(p, stem.substr(0, at)));
    if (found == byKey.end()) continue;
    const NamedPath& base = *found->second;
    // Rebuilt from the base's own spelling, with the digits as the input has them, so the message
    // shows the output's name as this base would give it.
    const fs::path named = fs::path(base.path).parent_path() /
                           (fs::path(base.path).stem().string() + "-page" + number +
                            fs::path(base.path).extension().string());
    return base.what + " " + named.string() + " is the same file as " + in.what + " " + in.path +
           ": refused";
  }
  return std::nullopt;
}

}  // namespace tessaro
