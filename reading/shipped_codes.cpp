/*
 * Resolves and reads each kShippedCodes entry's table file in turn, passing over an IoError from
 * the read so later entries still load.
 */
#include "reading/shipped_codes.h"

#include "base/errors.h"
#include "reading/data_files.h"

namespace tessaro {

std::vector<LoadedCode> LoadShippedCodes() {
  std::vector<LoadedCode> loaded;
  for (const ShippedCode& code : kShippedCodes) {
    const std::string file = FindDataFile(std::string(code.file));
    try {
      CodeTableFile table = ReadCodeTableFile(file);
      // A skipped code shifts those after it, so positions in loaded need not match kShippedCodes.
      if (!table.load) continue;
      loaded.push_back({{std::string(code.name), std::move(table.entries)}, file});
    } catch (const IoError&) {
    }
  }
  return loaded;
}

}  // namespace tessaro
