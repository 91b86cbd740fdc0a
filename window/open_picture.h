// What the window says of a picture the import made into a scan.
#pragma once

#include <string>

#include "reading/scan_source.h"

namespace tessaro {

// One line for the status field: format, threshold, resolution and its
// source, polarity and side.
std::string DescribeForStatus(const ScanImport& import);

}  // namespace tessaro
