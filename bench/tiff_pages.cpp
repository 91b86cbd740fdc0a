// Writes a multi-page TIFF for measuring the reader on a long scanner batch:
//   tiff_pages PAGES FILE [blank|card]
// every page the same 50 dpi picture of one card with a line of text (card),
// or of its ground alone (blank, the default: each page read as "no card").
// Then e.g. /usr/bin/time -v tessaro-read FILE for time and peak memory.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/errors.h"
#include "punch/punch.h"
#include "punch/scene.h"

int main(int argc, char** argv) {
  using namespace tessaro;
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: tiff_pages PAGES FILE [blank|card]\n");
    return 2;
  }
  const long pages = std::strtol(argv[1], nullptr, 10);
  const std::string kind = argc == 4 ? argv[3] : "blank";
  if (pages < 1 || pages > 100000 || (kind != "blank" && kind != "card")) {
    std::fprintf(stderr, "tiff_pages: PAGES 1 to 100000, blank or card\n");
    return 2;
  }
  try {
    const punch::CoverageImage card =
        punch::RenderCoverage(punch::DeckPage({"LONG BATCH OF PAGES 0123456789"}, 50.0));
    punch::PictureLook look;
    look.grey = true;
    std::vector<uint8_t> tones = punch::RenderTones(card, look);
    if (kind == "blank") tones.assign(tones.size(), 45);
    punch::WriteGreyTiffPages(argv[2], card, tones, static_cast<int32_t>(pages));
  } catch (const TessaroError& e) {
    std::fprintf(stderr, "tiff_pages: %s\n", e.what());
    return 1;
  }
  return 0;
}
