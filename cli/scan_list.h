// The list of scans a batch reads, from the command line's files and folders.
// A named file is taken as it is (the reader reports it when it is missing or
// not a picture). A folder gives the pictures in it (with `recursive`, in its
// sub-folders too), told by their first bytes, not by their names: BMP, PNG,
// TIFF, JPEG, PNM; its other files are passed over. A folder's files come in
// the sorted order of their paths; the arguments keep their own order.
#pragma once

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

ScanList ListScans(const std::vector<std::string>& arguments, bool recursive);

}  // namespace tessaro
