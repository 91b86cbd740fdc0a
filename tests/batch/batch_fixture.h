// Test helpers for batches: one-card scans rendered by the card punch into a
// private folder, and a run of the command-line reader collecting its output.
#pragma once

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/read_front.h"
#include "testsupport/import_fixture.h"

namespace tessaro::testing {

// Renders one card with the text (up to 80 columns) at 150 dpi as a proper
// scan, under the folder (sub-folders made as needed).
inline std::string WriteCard(const TempFolder& folder, const std::string& name,
                             const std::string& text) {
  const std::filesystem::path path = folder.File(name);
  std::filesystem::create_directories(path.parent_path());
  punch::WriteFileBytes(path.string(), punch::PunchPage(OneCard(text, 150)));
  return path.string();
}

// Columns 1-72 of text, then the sequence field in 73-80.
inline std::string DeckCard(const std::string& text, const std::string& sequence) {
  std::string card = Pad72(text) + sequence;
  card.resize(80, ' ');
  return card;
}

struct BatchRun {
  int status = 0;
  std::string out, err;
  std::vector<std::string> lines;  // of out
};

inline BatchRun RunReader(ReadOptions options) {
  if (options.codeTable.empty()) options.codeTable = CodeTablePath();
  std::ostringstream out, err;
  BatchRun run;
  run.status = ReadScans(options, out, err);
  run.out = out.str();
  run.err = err.str();
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) run.lines.push_back(line);
  return run;
}

}  // namespace tessaro::testing
