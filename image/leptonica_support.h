// Ownership of Leptonica pictures, and Leptonica kept quiet: it reports its
// failures on standard error unless told otherwise, and our tools report
// them themselves. The message level is Leptonica's own process-wide setting:
// the first QuietLeptonica alive silences it and the last one to go restores
// it, so that threads reading pictures side by side never change it while
// another thread is inside Leptonica.
#pragma once

#include <leptonica/allheaders.h>

#include <memory>
#include <mutex>

namespace tessaro {

struct PixDeleter {
  void operator()(PIX* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<PIX, PixDeleter>;

class QuietLeptonica {
 public:
  QuietLeptonica() {
    const std::lock_guard lock(Mutex());
    if (Count()++ == 0) Previous() = setMsgSeverity(L_SEVERITY_NONE);
  }
  ~QuietLeptonica() {
    const std::lock_guard lock(Mutex());
    if (--Count() == 0) setMsgSeverity(Previous());
  }
  QuietLeptonica(const QuietLeptonica&) = delete;
  QuietLeptonica& operator=(const QuietLeptonica&) = delete;

 private:
  // Shared by every instance in the process, as the setting they guard is.
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  static int& Count() {
    static int count = 0;
    return count;
  }
  static l_int32& Previous() {
    static l_int32 previous = 0;
    return previous;
  }
};

}  // namespace tessaro
