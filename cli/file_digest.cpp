/*
 * Feeds bytes to a SHA-256 context and writes the finished digest as hex, either from memory in
 * one update or from a file in 64 KiB pieces, so a large file needs no more memory than a small
 * one.
 */
#include "cli/file_digest.h"

#include <nettle/sha2.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

#include "base/errors.h"

namespace tessaro {

namespace {

std::string Hex(const uint8_t* digest, size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < size; ++i) {
    // High half first: 0x3f becomes "3", then "f".
    hex.push_back(kDigits[digest[i] >> 4]);
    hex.push_back(kDigits[digest[i] & 0xF]);
  }
  return hex;
}

std::string Finish(sha256_ctx& context) {
  uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&context, SHA256_DIGEST_SIZE, digest);
  return Hex(digest, SHA256_DIGEST_SIZE);
}

}  // namespace

std::string Sha256OfBytes(std::string_view bytes) {
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
  return Finish(context);
}

std::string Sha256OfFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw IoError(file, std::strerror(errno));
  sha256_ctx context;
  sha256_init(&context);
  std::vector<char> buffer(1 << 16);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    // The last read usually comes up short and ends the loop, but its bytes must still be hashed;
    // an empty file adds none.
    const auto got = static_cast<size_t>(in.gcount());
    sha256_update(&context, got, reinterpret_cast<const uint8_t*>(buffer.data()));
  }
  // Reaching the end also sets the fail bit, so only bad() tells a read error from a normal end.
  if (in.bad()) throw IoError(file, "read failed");
  return Finish(context);
}

}  // namespace tessaro
