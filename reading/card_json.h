// The JSON objects of a reading, one per line, as `tessaro-read --json`
// writes them (members in cli/read_front.h and README): a card read or
// refused, a scan that failed, and the "import" object when the file was not
// read as it is. The window's Save JSON writes the same objects. "file" is
// set with SetFileName (reading/json_text.h); write them with DumpJson.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "reading/pipeline.h"
#include "reading/scan_source.h"

namespace tessaro {

// What was done to the file: converted or not, format, side, and when
// converted the import's report.
nlohmann::json ImportJson(const ScanImport& import);

// A card read (text and unknown columns cut to the first `columns` card
// columns) or refused ("error"). import: nullptr for a proper scan read as
// it is.
nlohmann::json CardJson(const std::string& file, const CardReading& reading,
                        const ScanImport* import, int columns = kTextColumns);

// A scan that ended in a failure with this message.
nlohmann::json FailureJson(const std::string& file, const std::string& message,
                           const ScanImport* import);

}  // namespace tessaro
