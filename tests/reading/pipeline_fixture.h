// A pipeline with recording sinks, and a scratch directory for files.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/console.h"
#include "base/runlog.h"
#include "reading/pipeline.h"
#include "words/trace_words.h"

namespace tessaro::testing {

struct PipelineRig {
  BufferConsole console;
  RunLog log{console, [] { return 0; }};
  ConsoleTrace trace{console, log};
  ReadingPipeline pipeline;
  explicit PipelineRig(PipelineOptions options = {}) : pipeline(trace, options) {}
};

// Tests run in parallel processes: the directory is the process's own.
inline std::filesystem::path ScratchDir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() /
             ("tessaro-test-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

}  // namespace tessaro::testing
