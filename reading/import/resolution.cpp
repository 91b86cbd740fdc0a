// The scan's resolution: measured on the largest white region, which on a
// card scan is a card. Its outer outline encloses the card with its holes,
// so its area is the card's whatever is punched.
#include <algorithm>
#include <cmath>

#include "image/piece_store.h"
#include "image/trace_budget.h"
#include "reading/import/import.h"

namespace tessaro::import {

// The trace budget (image/, which knows no card model) states the card's and
// the model hole's sizes itself; they must be the card geometry's.
static_assert(kBudgetCardWidthMm == card::kCardWidthMm &&
                  kBudgetCardHeightMm == card::kCardHeightMm &&
                  kBudgetHoleWidthMm == card::kModelHoleWidthMm &&
                  kBudgetHoleHeightMm == card::kModelHoleHeightMm && kBudgetColumns == card::kColumns,
              "the trace budget's card is the card model");

double LargestOutlineArea(const BinaryPicture& picture) {
  CheckFitsScan(picture, 0.0);  // the scan file's limits, before the bitmap is made
  return LargestOutlineArea(BitmapOf(picture));
}

double LargestOutlineArea(const Bitmap& picture) {
  Scan scan;
  CheckFitsScan(picture, 0.0);
  scan.LoadBitmap(Bitmap(picture), 0.0);
  if (!scan.CheckScanHeader()) return 0.0;
  PieceStore store;
  try {
    store.ContourScan(scan);
  } catch (const TooManyPiecesError&) {
    // Noise: nothing there can be a card to measure. The reader's own trace
    // of the scan meets the same budget and says so.
    return 0.0;
  }

  // Every outline keeps black on its left (y down): a white region's outer
  // outline has a positive signed area, and it is the largest positive one
  // of that region. Nodes hold doubled coordinates, so twice the shoelace
  // sum is eight times the area in pixels.
  int64_t best = 0;
  for (int32_t p = 1; p <= store.PieceCount(); ++p) {
    const int32_t start = store.Pieces[static_cast<size_t>(p)];
    int64_t twice = 0;
    int32_t c = start;
    do {
      const ContourNode& a = store.Nodes[static_cast<size_t>(c)];
      const ContourNode& b = store.Nodes[static_cast<size_t>(a.next)];
      twice += int64_t{a.x} * b.y - int64_t{b.x} * a.y;
      c = a.next;
    } while (c != start);
    best = std::max(best, twice);
  }
  return static_cast<double>(best) / 8.0;
}

ResolutionChoice ChooseResolution(double regionArea, int32_t fileDpi,
                                  std::optional<double> dpiOption) {
  if (dpiOption) return {*dpiOption / kMmPerInch, ResolutionSource::Option};
  const bool fileStates = fileDpi > 0 && fileDpi <= kMaxDpi;
  const double fileResolution = fileStates ? fileDpi / kMmPerInch : 0.0;
  if (!(regionArea > 0.0)) {
    // Nothing to measure: the file's word is all there is.
    return fileStates ? ResolutionChoice{fileResolution, ResolutionSource::File}
                      : ResolutionChoice{};
  }
  if (fileStates) {
    const double areaMm2 = regionArea / (fileResolution * fileResolution);
    if (std::abs(areaMm2 / kCardAreaMm2 - 1.0) <= kCardAreaTolerance) {
      return {fileResolution, ResolutionSource::File};
    }
  }
  return {std::sqrt(regionArea / kCardAreaMm2), ResolutionSource::Estimated};
}

}  // namespace tessaro::import
