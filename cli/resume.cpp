#include "cli/resume.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <streambuf>
#include <vector>

#include "base/errors.h"

namespace tessaro {

namespace {

std::string Key(const std::string& file, const std::string& sha256) { return file + '\0' + sha256; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The name of a "file_bytes" member (a name that is not UTF-8: "\\" for
// a backslash, "\xHH" for any byte that is not printable ASCII).
std::optional<std::string> NameOfFileBytes(const std::string& escaped) {
  std::string name;
  for (size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] != '\\') {
      name.push_back(escaped[i]);
    } else if (i + 1 < escaped.size() && escaped[i + 1] == '\\') {
      name.push_back('\\');
      ++i;
    } else if (i + 3 < escaped.size() && escaped[i + 1] == 'x' && HexDigit(escaped[i + 2]) >= 0 &&
               HexDigit(escaped[i + 3]) >= 0) {
      name.push_back(static_cast<char>(HexDigit(escaped[i + 2]) * 16 + HexDigit(escaped[i + 3])));
      i += 3;
    } else {
      return std::nullopt;
    }
  }
  return name;
}

// The key of one line, or nothing when it is not a reader's JSON object.
std::optional<std::string> KeyOfLine(const std::string& line) {
  const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  auto file = j.find("file_bytes");  // the name itself when "file" could not hold it
  if (file == j.end()) file = j.find("file");
  if (file == j.end() || !file->is_string()) return std::nullopt;
  const auto name = file.key() == "file_bytes" ? NameOfFileBytes(file->get<std::string>())
                                               : file->get<std::string>();
  if (!name) return std::nullopt;
  const auto sha = j.find("picture_sha256");
  if (sha == j.end() || !(sha->is_string() || sha->is_null())) return std::nullopt;
  return Key(*name, sha->is_string() ? sha->get<std::string>() : "");
}

}  // namespace

// Holds what is put until a flush, then writes it whole to the descriptor;
// a failed write is remembered for Check.
class ResumeFile::Buffer final : public std::streambuf {
 public:
  explicit Buffer(int fd) : fd_(fd) {}
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) pending_.push_back(static_cast<char>(c));
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending_.append(s, static_cast<size_t>(n));
    return n;
  }
  int sync() override {
    size_t done = 0;
    while (done < pending_.size()) {
      const ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error_ = n < 0 ? errno : ENOSPC;
        pending_.erase(0, done);
        return -1;
      }
      done += static_cast<size_t>(n);
    }
    pending_.clear();
    return 0;
  }

 private:
  int fd_;
  int error_ = 0;
  std::string pending_;
};

ResumeFile::ResumeFile(const std::string& path) : path_(path) {
  auto fail = [&](const std::string& why) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    throw IoError(path_, why);
  };
  auto failErrno = [&] { fail(std::strerror(errno)); };
  // O_NOFOLLOW and O_NONBLOCK: a symlink is refused, and opening a FIFO does
  // not wait for a reader before it is refused as not a regular file.
  fd_ =
      ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
  if (fd_ < 0) {
    if (errno == ELOOP) fail("a symbolic link (give the file it points to)");
    failErrno();
  }
  struct stat info {};
  if (::fstat(fd_, &info) != 0) failErrno();
  if (!S_ISREG(info.st_mode)) fail("not a regular file");
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) fail("another run is appending to it");
    failErrno();
  }
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) failErrno();

  // Groups of consecutive lines of one picture: where each starts.
  struct Group {
    std::string key;
    off_t start;
  };
  std::vector<Group> groups;
  std::string line;
  off_t offset = 0, lineStart = 0;
  int64_t lineNumber = 0;
  std::array<char, 1 << 16> chunk{};
  for (;;) {
    const ssize_t n = ::pread(fd_, chunk.data(), chunk.size(), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failErrno();
    if (n == 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      if (chunk[static_cast<size_t>(i)] != '\n') {
        line.push_back(chunk[static_cast<size_t>(i)]);
        continue;
      }
      ++lineNumber;
      const auto key = KeyOfLine(line);
      if (!key) {
        fail("line " + std::to_string(lineNumber) +
             " is not a JSON object of tessaro-read --json with \"file\" and \"picture_sha256\"");
      }
      if (groups.empty() || groups.back().key != *key) groups.push_back({*key, lineStart});
      line.clear();
      lineStart = offset + i + 1;
    }
    offset += n;
  }
  // A cut last line, and the last picture's lines, are read again.
  off_t keep = lineStart;
  if (!groups.empty()) {
    keep = groups.back().start;
    groups.pop_back();
  }
  for (const Group& g : groups) done_.insert(g.key);
  if (keep != offset && ::ftruncate(fd_, keep) != 0) failErrno();

  buffer_ = std::make_unique<Buffer>(fd_);
  out_ = std::make_unique<std::ostream>(buffer_.get());
}

ResumeFile::~ResumeFile() {
  if (out_) out_->flush();
  if (fd_ >= 0) ::close(fd_);
}

bool ResumeFile::Holds(const std::string& file, const std::string& sha256) const {
  return done_.count(Key(file, sha256)) != 0;
}

std::ostream& ResumeFile::Out() { return *out_; }

void ResumeFile::Check() const {
  if (out_->bad() || buffer_->error() != 0) {
    throw IoError(path_, std::strerror(buffer_->error() != 0 ? buffer_->error() : EIO));
  }
}

}  // namespace tessaro
