// Batch benchmark: a folder of grey JPEG and PNG pictures of single cards
// (rendered by the card punch at 200 to 300 dpi, blurred and noisy), read by
// the tessaro-read program with -j 1 and with -j 2. Prints, for each, the
// wall time, pictures per second and the run's peak memory (the child's
// maximum resident set), the speed-up of -j 2 over -j 1, and the time the
// decoding alone of the same files takes on one thread, for scale.
//
// Usage: batch_bench [--program PATH] [--pictures N] [--runs R]
//   PATH defaults to the tessaro-read of this build; N to 24 pictures
//   (half JPEG, half PNG); R to 3 runs of each, the best one printed.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/program_run.h"
#include "punch/deck.h"
#include "punch/punch.h"
#include "reading/import/import.h"

using namespace tessaro;

namespace {

using Clock = std::chrono::steady_clock;

std::string Line(int seed) {
  const std::string& chars = punch::CodeTableCharacters();
  std::string line;
  for (int i = 0; i < 72; ++i) line.push_back(chars[(i * 11 + seed * 17) % chars.size()]);
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  bench::ProgramRunner runner;  // first, while this process is small
  std::string program = std::string(TESSARO_BINARY_DIR) + "/bin/tessaro-read";
  int pictures = 24, runs = 3;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    if (name == "--program") program = argv[i + 1];
    else if (name == "--pictures") pictures = std::max(2, std::atoi(argv[i + 1]));
    else if (name == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
  }
  const auto dir = std::filesystem::temp_directory_path() /
                   ("tessaro-batch-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);

  std::vector<std::string> files;
  std::vector<std::vector<uint8_t>> bytes;
  double pixels = 0.0;
  for (int i = 0; i < pictures; ++i) {
    const double dpi = 200.0 + 100.0 * (i % 5) / 4.0;
    const punch::CoverageImage coverage = punch::RenderCoverage(punch::DeckPage({Line(i)}, dpi));
    punch::PictureSpec spec;
    spec.format = i % 2 == 0 ? punch::PictureFormat::Jpeg : punch::PictureFormat::Png;
    spec.look.grey = true;
    spec.look.blurPx = 0.8;
    spec.look.noise = 6.0;
    spec.look.seed = static_cast<uint32_t>(i + 1);
    bytes.push_back(punch::EncodePicture(coverage, spec));
    files.push_back((dir / ("card" + std::to_string(100 + i) +
                            (i % 2 == 0 ? ".jpg" : ".png")))
                        .string());
    punch::WriteFileBytes(files.back(), bytes.back());
    pixels += static_cast<double>(coverage.width) * coverage.height;
  }

  double decode = 1e300;
  for (int r = 0; r < runs; ++r) {
    const auto t0 = Clock::now();
    for (const auto& b : bytes) (void)import::DecodeGrey(b);
    decode = std::min(decode, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  std::printf("%d grey pictures (%d JPEG, %d PNG) of one card at 200-300 dpi, %.1f Mpixels; %s\n",
              pictures, (pictures + 1) / 2, pictures / 2, pixels / 1e6, program.c_str());
  std::printf("decode alone, one thread: %.3f s (%.1f pictures/s)\n", decode, pictures / decode);

  const std::string table = std::string(TESSARO_SOURCE_DIR) + "/data/ibmkaart.tex";
  double perSecond[3] = {};
  for (int jobs : {1, 2}) {
    std::vector<std::string> arguments = {"-j", std::to_string(jobs), "--code-table", table};
    arguments.insert(arguments.end(), files.begin(), files.end());
    bench::ProgramRun best;
    best.seconds = 1e300;
    for (int r = 0; r < runs; ++r) {
      const bench::ProgramRun run = runner.Run(program, arguments);
      if (run.status < 0 || run.status > 1) {
        std::fprintf(stderr, "batch_bench: %s ended with status %d\n", program.c_str(), run.status);
        std::filesystem::remove_all(dir);
        return 1;
      }
      if (run.seconds < best.seconds) best = run;
    }
    perSecond[jobs] = pictures / best.seconds;
    std::printf("-j %d: %.3f s, %.1f pictures/s, peak memory %.1f MB (best of %d)\n", jobs,
                best.seconds, perSecond[jobs], best.peakMb, runs);
  }
  std::printf("-j 2 / -j 1: %.2fx\n", perSecond[2] / perSecond[1]);
  std::filesystem::remove_all(dir);
  return 0;
}
