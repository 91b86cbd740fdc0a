// JSON output that never fails: nlohmann::json refuses to write a string
// that is not UTF-8, and file names on Linux, texts decoded through a Latin-1
// code table and the like may hold any bytes. Such bytes are written as the
// replacement character U+FFFD; a file name that is not UTF-8 is also given
// byte for byte, escaped, so that a script can still find the file.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace tessaro {

// The object as one line; bytes that are not UTF-8 become U+FFFD.
std::string DumpJson(const nlohmann::json& object);

bool IsUtf8(std::string_view text);

// The bytes as ASCII: printable ASCII other than the backslash as it is, the
// backslash as "\\", every other byte as "\xHH" (lower-case hex), as a shell's
// $'...' quoting takes them back.
std::string EscapeBytes(std::string_view bytes);

// The name as it may be shown on a terminal: as it is when it is UTF-8
// without control characters (C0, DEL, C1), else EscapeBytes(name), so that
// no escape sequence of a name reaches the terminal and no newline in a name
// forges a line of its own.
std::string ShownName(std::string_view name);

// Sets "file" to the name, and "file_bytes" to EscapeBytes(name) when the
// name is not UTF-8.
void SetFileName(nlohmann::json& object, const std::string& name);

}  // namespace tessaro
