// Outputs never harm inputs: before anything is read or written, every file a
// program is to write is compared with every file it is to read. Two names
// are the same file when they name one existing file (through links, "..",
// another spelling) or, for a file not there yet, when their absolute,
// normalised paths are equal. Each name is looked at once (a set of keys):
// a batch of thousands of scans with a drawing each is checked in linear time.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tessaro {

struct NamedPath {
  std::string what;  // how the command line names it: "--drawing", "scan", ...
  std::string path;
};

bool SameFile(const std::string& a, const std::string& b);

// The first output that is the same file as an input, as the message
// "<what> <path> is the same file as <what> <path>: refused"; nothing when
// none is.
std::optional<std::string> OutputOverInput(const std::vector<NamedPath>& outputs,
                                           const std::vector<NamedPath>& inputs);

// The same for outputs named by page: "<stem>-page<N><ext>" beside each of
// bases ("<stem><ext>"), for any page number N: the first input with such a
// name is refused, as OutputOverInput says it.
std::optional<std::string> PagedOutputOverInput(const std::vector<NamedPath>& bases,
                                                const std::vector<NamedPath>& inputs);

}  // namespace tessaro
