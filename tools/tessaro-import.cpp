// tessaro-import: makes any picture of cards (BMP, PNG, TIFF, JPEG, PNM;
// grey or colour; light or dark cards) into the proper two-colour scan that
// the window opens.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "base/console.h"
#include "base/errors.h"
#include "base/format.h"
#include "image/scan.h"
#include "reading/import/import.h"

namespace {

namespace import = tessaro::import;

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw tessaro::IoError(path, std::strerror(errno));
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw tessaro::IoError(path, std::strerror(errno));
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "tessaro-import: makes a picture of punched cards into the scan that Tessaro's window opens: "
      "a\n"
      "two-colour BMP, cards white on black, seen from the back, the resolution in the header.\n"
      "IN may be a BMP of any depth, PNG, TIFF (also 1-bit Group 4), JPEG or PNM, grey or colour,\n"
      "light cards on a dark ground or dark cards on a light one (backlit, white lid).\n"
      "The threshold is Otsu's unless --threshold; a light border is inverted; the resolution is "
      "the\n"
      "file's when the largest white region then has a card's area (within 10 %), else estimated\n"
      "from that area, unless --dpi. A proper two-colour BMP is written unchanged (mirrored with\n"
      "--side front).\n\n"
      "Exit status: 0 written; 1 IN missing, unreadable or no picture, or OUT not writable."};
  std::string input, output;
  std::optional<int32_t> threshold;
  std::optional<double> dpi;
  std::string side = "back";
  app.add_option("IN", input, "picture to import")->required();
  app.add_option("OUT.bmp", output, "scan to write")->required();
  app.add_option("--threshold", threshold, "tones above N are light (default: Otsu's threshold)")
      ->check(CLI::Range(0, 255))
      ->type_name("N");
  app.add_option("--dpi", dpi,
                 "resolution to write, dots per inch (default: the file's or estimated)")
      ->check(CLI::Range(1e-9, import::kMaxDpi))
      ->type_name("N");
  app.add_option("--side", side,
                 "back: as scanned; front: the picture shows the cards' front, mirror it")
      ->check(CLI::IsMember({"back", "front"}));
  std::string polarity = "auto";
  app.add_option("--polarity", polarity,
                 "auto (default): the border's light or dark decides, and the cards when that is "
                 "close or finds none; as-is: light is card; invert: dark is card")
      ->check(CLI::IsMember({"auto", "as-is", "invert"}));
  CLI11_PARSE(app, argc, argv);
  const import::Polarity chosenPolarity = polarity == "as-is"    ? import::Polarity::AsIs
                                          : polarity == "invert" ? import::Polarity::Invert
                                                                 : import::Polarity::Auto;

  tessaro::StreamConsole report(std::cout);
  try {
    tessaro::NullConsole quiet;
    tessaro::Scan file(quiet);
    if (!file.LoadScanFile(input)) throw tessaro::TessaroError(input + ": does Not exist");
    const bool mirror = side == "front";
    if (file.CheckScanHeader()) {
      WriteBytes(output, mirror ? import::MirrorScan(file) : file.ScanBytes);
      report.WriteLine(output + ": " + input + " is a proper two-colour scan, written " +
                       (mirror ? "mirrored" : "unchanged"));
      return 0;
    }
    import::ImportedPicture picture;
    try {
      picture = import::ImportPicture(file.ScanBytes,
                                      import::ImportOptions{threshold, dpi, chosenPolarity});
    } catch (const tessaro::IoError&) {
      throw;
    } catch (const tessaro::TessaroError& e) {
      throw tessaro::TessaroError(input + ": " + e.what());
    }
    WriteBytes(output, mirror ? import::MirrorScanBytes(std::move(picture.scan)) : picture.scan);
    report.WriteLine(output + ": written from " + input);
    import::DescribeImport(picture.report, report);
    if (mirror) report.WriteLine("Mirrored: the picture shows the cards' front");
  } catch (const std::exception& e) {
    std::cerr << "tessaro-import: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
