#include "base/atomic_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/errors.h"

namespace tessaro {

namespace {

std::string SystemText(int err) {
  return err != 0 ? std::string(std::strerror(err)) : std::string("input/output error");
}

// The temporary file: created, written, then either renamed or removed.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& path) : target_(path) {
    const std::filesystem::path p(path);
    const std::filesystem::path folder = p.parent_path();
    name_ = (folder / ("." + p.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(name_.data());
    if (fd < 0) throw IoError(path, SystemText(errno));
    file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
      const int err = errno;
      ::close(fd);
      ::unlink(name_.c_str());
      throw IoError(path, SystemText(err));
    }
  }
  ~TemporaryFile() {
    if (file_ != nullptr) std::fclose(file_);
    if (!renamed_) ::unlink(name_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  std::FILE* File() const { return file_; }

  void Commit() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    errno = 0;
    if (std::fflush(file_) != 0 || std::ferror(file_) != 0) Fail();
    if (::fchmod(fileno(file_), 0666 & ~mask) != 0) Fail();
    const int closed = std::fclose(file_);
    file_ = nullptr;
    if (closed != 0) Fail();
    if (std::rename(name_.c_str(), target_.c_str()) != 0) Fail();
    renamed_ = true;
  }

 private:
  [[noreturn]] void Fail() const { throw IoError(target_, SystemText(errno)); }

  std::string target_;
  std::string name_;
  std::FILE* file_ = nullptr;
  bool renamed_ = false;
};

}  // namespace

void WriteFileAtomically(const std::string& path, const std::function<void(std::FILE*)>& write) {
  TemporaryFile temporary(path);
  write(temporary.File());
  temporary.Commit();
}

void WriteBytesAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
  WriteFileAtomically(path, [&path, &bytes](std::FILE* file) {
    errno = 0;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
      throw IoError(path, SystemText(errno));
    }
  });
}

}  // namespace tessaro
