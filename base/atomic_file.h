// Writing a file whole or not at all: the bytes go to a temporary file in the
// same folder (".<name>.XXXXXX"), which is renamed over the name only when
// every byte was written, flushed and the file closed without an error. (No
// fsync: the guard is against failed writes, not power cuts, and tests write
// many files.) A full disk, a size limit, an error of the
// writer or a signal leaves the old file (or none) and no half-written one;
// the temporary file is removed on every way out that the process survives.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace tessaro {

// Calls write with the open temporary file, then renames it to path. The
// new file gets the permissions a plain create would give (0666 less the
// umask). IoError (naming path) when anything fails; exceptions of write
// pass through, the temporary file removed.
void WriteFileAtomically(const std::string& path, const std::function<void(std::FILE*)>& write);

void WriteBytesAtomically(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace tessaro
