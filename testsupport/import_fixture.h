// Test helpers for the import: pictures rendered by the card punch and
// written to a private temporary folder, and the reading of a file as the
// command-line reader does it, with every result collected.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/console.h"
#include "base/runlog.h"
#include "cli/read_front.h"
#include "reading/import/import.h"
#include "reading/read_scan.h"
#include "punch/punch.h"
#include "testsupport/read_back.h"
#include "words/trace_words.h"

namespace tessaro::testing {

// A folder of its own under the system's temporary folder, removed at the end.
class TempFolder {
 public:
  TempFolder() {
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("tessaro-import-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::remove_all(path_);  // left by an earlier process of the same number
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Everything one scan gave.
struct FileReading {
  std::vector<CardReading> cards;
  std::vector<std::pair<std::string, ScanFailure>> failures;  // message, kind
  std::optional<ScanImport> import;                           // of the last result
  bool read = false;                                          // a page got as far as reading cards
  std::string console;

  std::vector<std::string> Texts() const {
    std::vector<std::string> t;
    for (const CardReading& c : cards)
      t.push_back(c.outcome == CardReading::Outcome::Decoded ? c.text : "<rejected>");
    return t;
  }
};

class CollectingReport final : public ScanReport {
 public:
  explicit CollectingReport(FileReading& into) : into_(into) {}
  void Card(const CardReading& reading, const ScanImport* import) override {
    into_.cards.push_back(reading);
    Keep(import);
  }
  void Failure(const std::string& message, ScanFailure kind, const ScanImport* import) override {
    into_.failures.emplace_back(message, kind);
    Keep(import);
  }

 private:
  void Keep(const ScanImport* import) {
    if (import) into_.import = *import;
  }
  FileReading& into_;
};

inline FileReading ReadFile(const std::string& path, ScanReadOptions options = {}) {
  if (options.codeTable.empty()) options.codeTable = CodeTablePath();
  FileReading result;
  BufferConsole console;
  RunLog log(console, [] { return 0; });
  ConsoleTrace trace{console, log};
  CollectingReport report(result);
  const ScanResult read = ReadScan(path, options, trace);
  ReportResult(read, report);
  result.read = read.AnyRead();
  result.console = console.Text();
  return result;
}

// A coverage image made by hand: value(x, y) in 0..1 (1 = card material).
template <typename F>
punch::CoverageImage HandMadeCoverage(int32_t width, int32_t height, double dpi, F value) {
  punch::CoverageImage image;
  image.width = width;
  image.height = height;
  image.dpi = dpi;
  image.coverage.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      image.coverage[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
          static_cast<float>(value(x, y));
  return image;
}

}  // namespace tessaro::testing
