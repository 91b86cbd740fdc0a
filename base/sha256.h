// SHA-256 digests as 64 lower-case hexadecimal digits (OpenSSL's libcrypto).
// A batch's JSON records carry the digest of each picture file, so that a
// resumed run can tell a picture it already read from one replaced since.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessaro {

std::string Sha256Hex(std::string_view bytes);

// The digest of a regular file's bytes; nothing when path is not a regular
// file (a FIFO or device is not opened for reading: its bytes are the
// reader's, and a FIFO would block) or cannot be read.
std::optional<std::string> RegularFileSha256(const std::string& path);

}  // namespace tessaro
