// One scan source for both fronts: a file name and the import options in,
// the pipeline's scan loaded and checked out, with what was done on the way.
// A proper two-colour BMP is taken as it is; any other picture (PNG, TIFF,
// JPEG, PNM, BMP of any depth) goes through the import first (see
// reading/import/import.h). The side: Front reads the mirror image (of a
// proper scan too); Back and Auto read the picture as it is (Auto leaves the
// mirror image of an imported picture to the reader, see read_scan.h).
//
// Trace events, in this order: ScanMissing for a missing file, ImportDone
// (what the import did), Mirrored, then the scan check's header report.
#pragma once

#include <functional>
#include <string>

#include "base/trace.h"
#include "image/limits.h"
#include "image/scan.h"
#include "reading/import/import.h"

namespace tessaro {

enum class ReadSide { Back, Front, Auto };

struct ScanSourceOptions {
  import::ImportOptions import;  // threshold, dpi for pictures that are not proper scans
  ReadSide side = ReadSide::Auto;
  PictureLimits limits;  // the file's size and the picture's, from its header
  // False: a BMP of one bit per pixel is a scan or nothing (checked, never
  // imported): one that is not proper is refused as such.
  bool importTwoColourBmp = true;
  // Keep the bytes of a proper scan stored bottom-up and read as it is
  // (UnchangedFileBytes), for writing it again unchanged.
  bool keepUnchangedBytes = false;
};

// What was done to the file before the pipeline read it.
struct ScanImport {
  bool converted = false;       // through the import (false: a proper scan as it is)
  bool mirrored = false;        // the mirror image was read
  import::ImportReport report;  // when converted
  // Not read as it is: the fronts then say what was done.
  bool Changed() const { return converted || mirrored; }
};

class ScanSource {
 public:
  ScanSource(Trace trace, ScanSourceOptions options)
      : trace_(trace), options_(std::move(options)) {}

  // Loads the file into scan, checked and ready for the pipeline. ReadError
  // when it cannot be read: Missing ("does Not exist"), Unreadable (the
  // system's text), Undecodable (the import's reason), NotProper ("Not a
  // proper B/W picture !!"), OverLimit (the limit's text, image/limits.h:
  // the file's size before it is read, the picture's size from its header
  // before it is decoded). Done() then tells what was done before.
  void Open(const std::string& file, Scan& scan);

  // A TIFF of several pages: Open reads the file once, walks its directory
  // chain once and keeps the bytes read, and OpenPage decodes another page
  // from them, so that the file is neither opened nor walked again (a file
  // replaced or cut while its pages are read gives no page of another
  // version). Pages(): how many the file has (1 for any other picture, or
  // when it could not be read), at most import::kMaxPages; MorePages(): it
  // has more; PagesCut(): its chain points past the end of what was read.
  int32_t Pages() const;
  bool MorePages() const { return chain_.more; }
  bool PagesCut() const { return chain_.cut; }
  // Page `page` (from 0) of the file the last Open read, loaded into scan as
  // Open loads it, with the same ReadError kinds.
  void OpenPage(int32_t page, Scan& scan);

  // What the last Open did (up to its failure, if it failed).
  const ScanImport& Done() const { return done_; }
  // With keepUnchangedBytes: the file's bytes when it is a proper scan
  // stored bottom-up and read as it is; empty otherwise.
  const std::vector<uint8_t>& UnchangedFileBytes() const { return unchanged_; }
  const ScanSourceOptions& Options() const { return options_; }

 private:
  void Load(const std::string& file, Scan& scan);
  // The import of a page of pictureBytes_ (page, from 0).
  void LoadPage(int32_t page, Scan& scan);
  // An imported picture described, mirrored for the front, loaded into scan.
  void Take(import::ImportedPicture picture, Scan& scan);
  // Maps the import's and the limits' errors of load() to ReadError kinds,
  // then checks the scan loaded.
  void Checked(const std::function<void()>& load, Scan& scan);

  Trace trace_;
  ScanSourceOptions options_;
  ScanImport done_;
  std::vector<uint8_t> unchanged_;
  std::vector<uint8_t> pictureBytes_;  // a TIFF of several pages, as read
  import::TiffPageChain chain_;
};

}  // namespace tessaro
