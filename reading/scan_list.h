// The list of scans a batch reads, from the command line's files and folders.
// A named file is taken as it is (the reader reports it when it is missing or
// not a picture). A folder gives the pictures in it (with `recursive`, in its
// sub-folders too), told by their first bytes, not by their names: BMP, PNG,
// TIFF, JPEG, PNM; its other files are passed over. A folder's files come in
// the sorted order of their paths; the arguments keep their own order. Only
// regular files are opened to be sniffed, without blocking; a folder that
// cannot be listed, at any depth, is reported, never passed over in silence.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace tessaro {

enum class FileKind { Picture, Other, Unreadable };

// What the first bytes of the file say (Unreadable: it cannot be opened or read).
FileKind KindOfFile(const std::string& path);

struct ScanList {
  std::vector<std::string> files;
  // Folders that could not be looked at, or hold no picture: "path: reason".
  std::vector<std::string> problems;
};

// The names of a list file (--files-from), one a line; a CR before the line
// end and empty lines are dropped. A line holding a NUL byte is a problem
// ("LIST: line N: ..."), never cut short: the name before the NUL would be
// another file's. A read error before the end is a problem too.
struct NameList {
  std::vector<std::string> names;
  std::vector<std::string> problems;
};
NameList ReadNameList(std::istream& in, const std::string& listName);

ScanList ListScans(const std::vector<std::string>& arguments, bool recursive);

}  // namespace tessaro
