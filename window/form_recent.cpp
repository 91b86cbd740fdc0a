// Recent files and folders, and what else the window keeps between runs
// (through the settings store of window/ui.h): the files opened last by
// Open, a drop or this list, and the folders opened last, newest first (File
// > Recent files, Recent folders); the folder Open's dialog starts in; the
// window's layout. A list is kept as its paths, one a line.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "window/form.h"

namespace tessaro {

namespace {

std::vector<std::string> Lines(const std::optional<std::string>& text) {
  std::vector<std::string> lines;
  if (!text) return lines;
  size_t from = 0;
  while (from <= text->size()) {
    const size_t end = std::min(text->find('\n', from), text->size());
    if (end > from) lines.push_back(text->substr(from, end - from));
    from = end + 1;
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

std::string Absolute(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.lexically_normal().string();
}

// "&1 deck.png  (/home/me/scans)": the name first, where it is after it.
std::string RecentCaption(size_t index, const std::string& path) {
  std::filesystem::path p(path);
  if (!p.has_filename()) p = p.parent_path();
  std::string name = p.filename().string();
  std::string where = p.parent_path().string();
  // '&' marks an accelerator in a caption: a name's own is doubled.
  auto escaped = [](const std::string& s) {
    std::string out;
    for (char c : s) out += c == '&' ? std::string("&&") : std::string(1, c);
    return out;
  };
  return "&" + std::to_string(index + 1) + " " + escaped(name) + "  (" + escaped(where) + ")";
}

}  // namespace

void TForm1::SetUpRecent() {
  for (size_t i = 0; i < kRecentCount; ++i) {
    ui::MenuItem& file = RecentFiles1.AddItem("");
    file.SetOnClick([this, i] { OpenRecentFile(i); });
    RecentFileItems.push_back(&file);
    ui::MenuItem& folder = RecentFolders1.AddItem("");
    folder.SetOnClick([this, i] { OpenRecentFolder(i); });
    RecentFolderItems.push_back(&folder);
  }
  if (const std::optional<std::string> layout = app_.Settings().Value(kLayoutKey))
    Form1.RestoreLayout(*layout);
  UpdateRecentMenus();
}

ui::Bounds TForm1::DefaultBounds() const {
  const std::optional<ui::Bounds> area = Form1.ScreenArea();
  // A screen not much larger than the design place keeps it.
  if (!area || area->width < 3 * kFormBounds.width / 2 || area->height < kFormBounds.height * 5 / 4)
    return kFormBounds;
  ui::Bounds bounds;
  bounds.width = area->width * 9 / 10;
  bounds.height = area->height * 17 / 20;
  bounds.left = area->left + (area->width - bounds.width) / 2;
  bounds.top = area->top + (area->height - bounds.height) / 2;
  return bounds;
}

std::vector<std::string> TForm1::RecentFiles() const {
  return Lines(app_.Settings().Value(kRecentFilesKey));
}

std::vector<std::string> TForm1::RecentFolders() const {
  return Lines(app_.Settings().Value(kRecentFoldersKey));
}

void TForm1::Remember(const char* key, const std::string& path) {
  const std::string absolute = Absolute(path);
  std::vector<std::string> list = Lines(app_.Settings().Value(key));
  list.erase(std::remove(list.begin(), list.end(), absolute), list.end());
  list.insert(list.begin(), absolute);
  if (list.size() > kRecentCount) list.resize(kRecentCount);
  app_.Settings().SetValue(key, Joined(list));
  if (std::string(key) == kRecentFilesKey)
    app_.Settings().SetValue(kOpenFolderKey,
                             std::filesystem::path(absolute).parent_path().string());
  UpdateRecentMenus();
}

void TForm1::UpdateRecentMenus() {
  const std::vector<std::string> files = RecentFiles(), folders = RecentFolders();
  for (size_t i = 0; i < kRecentCount; ++i) {
    RecentFileItems[i]->SetVisible(i < files.size());
    if (i < files.size()) RecentFileItems[i]->SetCaption(RecentCaption(i, files[i]));
    RecentFolderItems[i]->SetVisible(i < folders.size());
    if (i < folders.size()) RecentFolderItems[i]->SetCaption(RecentCaption(i, folders[i]));
  }
  RecentFiles1.SetEnabled(!files.empty());
  RecentFolders1.SetEnabled(!folders.empty());
}

void TForm1::OpenRecentFile(size_t index) {
  RunCommand([this, index] {
    const std::vector<std::string> files = RecentFiles();
    if (index < files.size()) OpenChosenFile(files[index]);
  });
}

void TForm1::OpenRecentFolder(size_t index) {
  RunCommand([this, index] {
    const std::vector<std::string> folders = RecentFolders();
    if (index < folders.size()) OpenFolderAt(folders[index]);
  });
}

}  // namespace tessaro
