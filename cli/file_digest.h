// SHA-256 of a file's bytes (GNU Nettle), as 64 lower-case hex digits: the
// provenance of a reading names the picture and the code table it came from.
#pragma once

#include <string>
#include <string_view>

namespace tessaro {

// IoError when the file cannot be opened or read.
std::string Sha256OfFile(const std::string& file);
std::string Sha256OfBytes(std::string_view bytes);

}  // namespace tessaro
