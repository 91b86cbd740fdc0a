// Where the window's scan comes from: a BMP of one bit per pixel goes to the
// pipeline as it is (its header check and refusals as they always were); any
// other picture goes through the scan source (reading/scan_source.h, the
// import) with the automatic side choice of the command-line reader (the
// mirror image when every card found is refused as it is and a card passes
// in the mirror).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/console.h"
#include "image/scan.h"
#include "reading/scan_source.h"

namespace tessaro {

// A BMP of one bit per pixel, proper or not: it is checked, never imported.
bool IsTwoColourBitmap(const std::vector<uint8_t>& fileBytes);

// Imports the file into scan (loaded and checked) and chooses its side.
// nullopt, with scan as the file was read, when the import cannot decode
// the picture; an unreadable file or a picture over a limit raises its ReadError. What the import
// did goes to the console.
std::optional<ScanImport> ImportForWindow(const std::string& fileName, Scan& scan,
                                          ConsoleSink& console);

// One line for the status field: format, threshold, resolution and its
// source, polarity and side.
std::string DescribeForStatus(const ScanImport& import);

}  // namespace tessaro
