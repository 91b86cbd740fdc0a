// Writing a file whole or not at all, and only where a file may be written.
//
// The name given is looked at first (without following a link):
// - missing: the bytes go to a temporary file in the same folder
//   (".<name>.XXXXXX"), renamed to the name only when every byte was written,
//   flushed and the file closed without an error; it gets the permissions a
//   plain create gives (0666 less the umask);
// - a regular file the user may write: replaced the same way, keeping its
//   permission bits; a file without any write permission is refused (also for
//   root, who could write it anyway);
// - a symbolic link: its final target is written by these rules and the link
//   kept; a link to nothing is refused;
// - a character device or a FIFO (/dev/null, /dev/stdout, a pipe): written
//   through, in place, every write checked; never replaced (a FIFO that
//   nobody reads is refused, not waited for);
// - anything else (a folder, a block device, a socket): refused.
// (No fsync: the guard is against failed writes, not power cuts, and tests
// write many files.) A full disk, a size limit, an error of the writer or a
// signal leaves the old file (or none) and no half-written one: the temporary
// file is removed on every way out that the process survives, and on SIGINT,
// SIGTERM and SIGHUP once RemoveTemporaryFilesOnSignals() was called.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace tessaro {

// Calls write with the open file, then puts it in place. IoError (naming
// path and the reason) when the output is refused or anything fails;
// exceptions of write pass through, the temporary file removed.
void WriteFileAtomically(const std::string& path, const std::function<void(std::FILE*)>& write);

void WriteBytesAtomically(const std::string& path, const std::vector<uint8_t>& bytes);

// The reason path may not be written ("a read-only file", "a folder", ...),
// or empty when it may: the check WriteFileAtomically makes first, for a
// program that refuses a bad output before it reads anything.
std::string OutputRefusal(const std::string& path);

// Installs handlers for SIGINT, SIGTERM and SIGHUP that remove the temporary
// files being written, then end the process by the signal as before. For a
// program's main, before the first write.
void RemoveTemporaryFilesOnSignals();

}  // namespace tessaro
