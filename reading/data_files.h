// Where the programs find their shipped data (the code table): the current
// directory first, then share/tessaro/ beside the program's own bin/ folder,
// which is where both an installed copy and the build tree keep it.
#pragma once

#include <string>

namespace tessaro {

// The folder share/tessaro/ that belongs to the running program, or "" when
// the program's own path cannot be found.
std::string ProgramDataFolder();

// name in the current directory when it exists there, else in
// ProgramDataFolder(), else name itself (the caller then reports it missing).
std::string FindDataFile(const std::string& name);

}  // namespace tessaro
