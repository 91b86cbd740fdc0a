#include "base/atomic_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "base/errors.h"

namespace tessaro {

namespace {

std::string SystemText(int err) {
  return err != 0 ? std::string(std::strerror(err)) : std::string("input/output error");
}

// The names of the temporary files being written, for the signal handler: a
// process-wide table because a signal handler can reach nothing else, of
// fixed size because it may not allocate. A file written while every slot is
// taken (more threads than slots) is still removed on every other way out.
constexpr size_t kTemporarySlots = 64;
enum SlotState : int { kFree = 0, kClaimed = 1, kLive = 2 };
struct TemporarySlot {
  std::atomic<int> state{kFree};
  char name[PATH_MAX] = {};
};
TemporarySlot g_temporaries[kTemporarySlots];

int ClaimSlot(const std::string& name) {
  if (name.size() >= PATH_MAX) return -1;
  for (size_t i = 0; i < kTemporarySlots; ++i) {
    int expected = kFree;
    if (g_temporaries[i].state.compare_exchange_strong(expected, kClaimed)) {
      std::memcpy(g_temporaries[i].name, name.c_str(), name.size() + 1);
      g_temporaries[i].state.store(kLive);
      return static_cast<int>(i);
    }
  }
  return -1;
}

void ReleaseSlot(int slot) {
  if (slot >= 0) g_temporaries[slot].state.store(kFree);
}

extern "C" void RemoveTemporariesAndDie(int signal) {
  for (TemporarySlot& slot : g_temporaries) {
    if (slot.state.load() == kLive) ::unlink(slot.name);
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// The temporary file: created, written, then either renamed or removed.
class TemporaryFile {
 public:
  TemporaryFile(const std::string& shown, const std::string& target, mode_t keepMode)
      : shown_(shown), target_(target), keepMode_(keepMode) {
    const std::filesystem::path p(target);
    const std::filesystem::path folder = p.parent_path();
    name_ = (folder / ("." + p.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(name_.data());
    if (fd < 0) throw IoError(shown_, SystemText(errno));
    slot_ = ClaimSlot(name_);
    file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
      const int err = errno;
      ::close(fd);
      ::unlink(name_.c_str());
      ReleaseSlot(slot_);
      throw IoError(shown_, SystemText(err));
    }
  }
  ~TemporaryFile() {
    if (file_ != nullptr) std::fclose(file_);
    if (!renamed_) ::unlink(name_.c_str());
    ReleaseSlot(slot_);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  std::FILE* File() const { return file_; }

  void Commit() {
    mode_t mode = keepMode_;
    if (mode == 0) {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      mode = 0666 & ~mask;
    }
    errno = 0;
    if (std::fflush(file_) != 0 || std::ferror(file_) != 0) Fail();
    if (::fchmod(fileno(file_), mode) != 0) Fail();
    const int closed = std::fclose(file_);
    file_ = nullptr;
    if (closed != 0) Fail();
    if (std::rename(name_.c_str(), target_.c_str()) != 0) Fail();
    renamed_ = true;
  }

 private:
  [[noreturn]] void Fail() const { throw IoError(shown_, SystemText(errno)); }

  std::string shown_;
  std::string target_;
  mode_t keepMode_;
  std::string name_;
  std::FILE* file_ = nullptr;
  bool renamed_ = false;
  int slot_ = -1;
};

// A device or FIFO written in place: nothing to replace, every step checked.
void WriteThrough(const std::string& shown, const std::string& target,
                  const std::function<void(std::FILE*)>& write) {
  // Opened without waiting: a FIFO that nobody reads is refused rather than
  // waited for (ENXIO); once open, the writes block as a pipe's do.
  const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENXIO) throw IoError(shown, "a FIFO that nobody reads, not written");
    throw IoError(shown, SystemText(errno));
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int err = errno;
    ::close(fd);
    throw IoError(shown, SystemText(err));
  }
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    const int err = errno;
    ::close(fd);
    throw IoError(shown, SystemText(err));
  }
  try {
    write(file);
  } catch (...) {
    std::fclose(file);
    throw;
  }
  errno = 0;
  const bool flushed = std::fflush(file) == 0 && std::ferror(file) == 0;
  const int flushErr = errno;
  errno = 0;
  const bool closed = std::fclose(file) == 0;
  if (!flushed) throw IoError(shown, SystemText(flushErr));
  if (!closed) throw IoError(shown, SystemText(errno));
}

// Where and how path is written.
struct Destination {
  enum class How { Replace, Through } how = How::Replace;
  std::string target;  // path, or the final target of a symbolic link
  mode_t keepMode = 0;  // the permissions of a file replaced; 0: a new file
  std::string refusal;  // why it may not be written; empty when it may
};

Destination Look(const std::string& path) {
  Destination d;
  d.target = path;
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return d;
    d.refusal = SystemText(errno);
    return d;
  }
  if (S_ISLNK(st.st_mode)) {
    std::error_code error;
    const std::filesystem::path target = std::filesystem::canonical(path, error);
    if (error) {
      d.refusal = "a symbolic link to nothing, not written";
      return d;
    }
    d.target = target.string();
    if (::lstat(d.target.c_str(), &st) != 0) {
      d.refusal = SystemText(errno);
      return d;
    }
  }
  if (S_ISREG(st.st_mode)) {
    if ((st.st_mode & 0222) == 0 || ::access(d.target.c_str(), W_OK) != 0) {
      d.refusal = "a read-only file, not written";
    }
    d.keepMode = st.st_mode & 07777;
  } else if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
    d.how = Destination::How::Through;
  } else if (S_ISDIR(st.st_mode)) {
    d.refusal = "a folder, not written";
  } else if (S_ISBLK(st.st_mode)) {
    d.refusal = "a block device, not written";
  } else {
    d.refusal = "not a regular file, not written";
  }
  return d;
}

}  // namespace

std::string OutputRefusal(const std::string& path) { return Look(path).refusal; }

void WriteFileAtomically(const std::string& path, const std::function<void(std::FILE*)>& write) {
  const Destination d = Look(path);
  if (!d.refusal.empty()) throw IoError(path, d.refusal);
  if (d.how == Destination::How::Through) {
    WriteThrough(path, d.target, write);
    return;
  }
  TemporaryFile temporary(path, d.target, d.keepMode);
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

void RemoveTemporaryFilesOnSignals() {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old{};
    if (::sigaction(signal, nullptr, &old) != 0) continue;
    if (old.sa_handler == SIG_IGN) continue;  // a job started to ignore it keeps doing so
    struct sigaction action{};
    action.sa_handler = &RemoveTemporariesAndDie;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
}

}  // namespace tessaro
