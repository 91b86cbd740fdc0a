#include "reading/scan_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <istream>
#include <system_error>

#include "reading/json_text.h"

namespace tessaro {

namespace fs = std::filesystem;

namespace {

// Enough leading bytes for every signature below.
constexpr size_t kSignatureBytes = 8;

bool StartsWith(const std::array<char, kSignatureBytes>& head, size_t got, const char* magic,
                size_t length) {
  return got >= length && std::memcmp(head.data(), magic, length) == 0;
}

bool IsPictureHead(const std::array<char, kSignatureBytes>& head, size_t got) {
  if (StartsWith(head, got, "BM", 2)) return true;                 // BMP
  if (StartsWith(head, got, "\x89PNG\r\n\x1a\n", 8)) return true;  // PNG
  if (StartsWith(head, got, "II*\0", 4)) return true;              // TIFF, little-endian
  if (StartsWith(head, got, "MM\0*", 4)) return true;              // TIFF, big-endian
  if (StartsWith(head, got, "\xff\xd8\xff", 3)) return true;       // JPEG
  // PNM: P1..P6 then white space.
  return got >= 3 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6' &&
         std::strchr(" \t\r\n", head[2]) != nullptr && head[2] != '\0';
}

// The folder's pictures, and with recursive those of its sub-folders (links
// to folders are not followed: no loops). A folder that cannot be listed, at
// any depth, is a problem; so is a named folder without any picture.
void AddFolder(const fs::path& folder, bool recursive, ScanList& list) {
  std::vector<std::string> found;
  std::vector<fs::path> pending{folder};
  while (!pending.empty()) {
    const fs::path current = std::move(pending.back());
    pending.pop_back();
    std::error_code error;
    fs::directory_iterator it(current, error), end;
    for (; !error && it != end; it.increment(error)) {
      const fs::directory_entry& entry = *it;
      std::error_code e;
      if (entry.is_directory(e)) {
        if (recursive && !entry.is_symlink(e)) pending.push_back(entry.path());
        continue;
      }
      // Only regular files (or links to them) are opened: a FIFO or a device
      // among the pictures is passed over, never waited for. A link to
      // nothing is listed, for the reader to report in its turn.
      if (!entry.is_regular_file(e)) {
        if (entry.is_symlink(e) && entry.status(e).type() == fs::file_type::not_found) {
          found.push_back(entry.path().string());
        }
        continue;
      }
      const std::string path = entry.path().string();
      if (KindOfFile(path) != FileKind::Other) found.push_back(path);  // unreadable: reported in its turn
    }
    if (error) list.problems.push_back(ShownName(current.string()) + ": " + error.message());
  }
  if (found.empty()) {
    list.problems.push_back(ShownName(folder.string()) + ": no picture in this folder");
  }
  std::sort(found.begin(), found.end());
  list.files.insert(list.files.end(), found.begin(), found.end());
}

}  // namespace

FileKind KindOfFile(const std::string& path) {
  // A plain descriptor and one small read: a folder of a thousand scans is
  // sniffed before any is read, so a stream's buffer (a few KB copied per
  // file) would be paid for on one thread while the others wait.
  // Without blocking: a name that became a FIFO since it was listed is not
  // waited for, and only a regular file is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return FileKind::Unreadable;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return FileKind::Other;
  }
  std::array<char, kSignatureBytes> head{};
  size_t got = 0;
  bool failed = false;
  while (got < head.size()) {
    const ssize_t n = ::read(fd, head.data() + got, head.size() - got);
    if (n > 0) {
      got += static_cast<size_t>(n);
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      failed = true;
      break;
    }
  }
  ::close(fd);
  if (failed) return FileKind::Unreadable;
  return IsPictureHead(head, got) ? FileKind::Picture : FileKind::Other;
}

NameList ReadNameList(std::istream& in, const std::string& listName) {
  NameList list;
  size_t number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line.find('\0') != std::string::npos) {
      list.problems.push_back(ShownName(listName) + ": line " + std::to_string(number) +
                              ": a NUL byte in the name " + ShownName(line));
      continue;
    }
    list.names.push_back(std::move(line));
  }
  if (in.bad()) list.problems.push_back(ShownName(listName) + ": cannot be read to its end");
  return list;
}

ScanList ListScans(const std::vector<std::string>& arguments, bool recursive) {
  ScanList list;
  for (const std::string& argument : arguments) {
    std::error_code error;
    if (fs::is_directory(argument, error)) {
      AddFolder(argument, recursive, list);
    } else {
      list.files.push_back(argument);
    }
  }
  return list;
}

}  // namespace tessaro
