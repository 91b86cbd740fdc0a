#include "cli/scan_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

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

void AddFolder(const fs::path& folder, bool recursive, ScanList& list) {
  std::vector<std::string> found;
  std::error_code error;
  const auto options = fs::directory_options::skip_permission_denied;
  auto consider = [&](const fs::directory_entry& entry) {
    std::error_code e;
    if (!entry.is_regular_file(e) && !entry.is_symlink(e)) return;
    if (entry.is_directory(e)) return;
    const std::string path = entry.path().string();
    switch (KindOfFile(path)) {
      case FileKind::Picture:
        found.push_back(path);
        break;
      case FileKind::Unreadable:  // the reader reports it in its turn
        found.push_back(path);
        break;
      case FileKind::Other:
        break;
    }
  };
  if (recursive) {
    fs::recursive_directory_iterator it(folder, options, error), end;
    for (; !error && it != end; it.increment(error)) consider(*it);
  } else {
    fs::directory_iterator it(folder, options, error), end;
    for (; !error && it != end; it.increment(error)) consider(*it);
  }
  if (error) {
    list.problems.push_back(folder.string() + ": " + error.message());
  } else if (found.empty()) {
    list.problems.push_back(folder.string() + ": no picture in this folder");
  }
  std::sort(found.begin(), found.end());
  list.files.insert(list.files.end(), found.begin(), found.end());
}

}  // namespace

FileKind KindOfFile(const std::string& path) {
  // A plain descriptor and one small read: a folder of a thousand scans is
  // sniffed before any is read, so a stream's buffer (a few KB copied per
  // file) would be paid for on one thread while the others wait.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FileKind::Unreadable;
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
