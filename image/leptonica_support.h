// Ownership of Leptonica pictures, and Leptonica kept quiet: it reports its
// failures on standard error unless told otherwise, and our tools report
// them themselves. The message level is Leptonica's own process-wide setting;
// QuietLeptonica restores it on the way out.
#pragma once

#include <leptonica/allheaders.h>

#include <memory>

namespace tessaro {

struct PixDeleter {
  void operator()(PIX* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<PIX, PixDeleter>;

class QuietLeptonica {
 public:
  QuietLeptonica() : previous_(setMsgSeverity(L_SEVERITY_NONE)) {}
  ~QuietLeptonica() { setMsgSeverity(previous_); }
  QuietLeptonica(const QuietLeptonica&) = delete;
  QuietLeptonica& operator=(const QuietLeptonica&) = delete;

 private:
  l_int32 previous_;
};

}  // namespace tessaro
