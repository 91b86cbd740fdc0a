// The reading pipeline: one scan, its traced pieces, the cards and holes
// found in them, and the reading of one card at a time. It paints nothing:
// the fronts draw from the values it leaves (drawing/).
// The window and the command-line reader are two fronts over one of these;
// every piece of state lives in the object, so independent pipelines can run
// side by side. The steps return what they came to (an outcome and its
// detail); the fronts decide what the user is shown (reading/messages.h).
//
// Coordinates are pixels of the scan (x right, y down). Piece numbers run
// from 1; arrays over pieces have an unused entry 0.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/trace.h"
#include "base/types.h"
#include "image/piece_store.h"
#include "image/scan.h"
#include "reading/card_marks.h"
#include "reading/cell_decisions.h"
#include "reading/code_table.h"
#include "reading/column_doubt.h"
#include "reading/doubt_reason.h"
#include "reading/orientation.h"
#include "shape/card_model.h"
#include "shape/contour.h"
#include "shape/lattice_moments.h"
#include "shape/projective_grid.h"

namespace tessaro {

struct DrawnPiece;  // reading/drawn_page.h

// Columns 1-72 hold the text; 73-80 usually a deck's sequence numbers.
inline constexpr int kTextColumns = 72;
inline constexpr int kCardColumns = 80;

// The fit gate at 150 dpi, in pixels; the gate itself scales with the
// resolution (reading/fit_gate.h).
inline constexpr double kMinimumFitScore = 10.0;

struct PipelineOptions {
  // Real punch holes are smaller than the hole model and scanning blurs
  // their edges, so the hole model's tolerance band is at least 0.2 mm wide
  // (and never below half a pixel). Off: the band is half a pixel at every
  // resolution (kept to measure what the physical band changes).
  bool physicalHoleBand = true;
  // Refuse a card whose mirror image fits the card model better than the
  // card itself (a card scanned face up). Off: only the fixed score gate.
  bool mirrorSideCheck = true;
};

// What identifying the cards of a scan came to.
struct Identification {
  enum class Outcome {
    CardsFound,   // at least one piece matches the card model
    NoCandidate,  // no piece encloses an area of a pixel or more
    NoCardShape,  // pieces there, but none matches the card model ("fouteboel")
    // far more pieces or outline segments than a page of cards can have
    // (image/trace_budget.h): the trace stopped there, nothing is stored
    TooManyPieces,
  };
  Outcome outcome = Outcome::NoCandidate;
  int32_t cards = 0;  // accepted cards
  explicit operator bool() const { return outcome == Outcome::CardsFound; }
};

// What reading one card gave.
struct CardReading {
  enum class Outcome {
    NotACard,         // the piece is no accepted card of this run
    Rejected,         // the fit gate or the side check refused the card
    CodeTableFailed,  // grid fitted, but the code table could not be loaded
    Decoded,
  };
  Outcome outcome = Outcome::Rejected;
  bool sideWrong = false;   // Rejected: its mirror image fits the model better
  CodeTableLoad codeTable;  // CodeTableFailed: which file and why
  int32_t card = 0;
  double fitScore = 0.0;
  double mirrorScore = 0.0;
  RealPoint centroid;                   // of the card's outline, pixels
  std::string text;                     // one character per decoded column
  std::vector<int32_t> unknownColumns;  // decoded card columns found in no table entry
  // When decoded: the 80 card columns in order (column 1 first), each 12
  // marks for the rows 12, 11, 0, 1, ..., 9: 'O' punched, ' ' not.
  std::vector<std::string> punched;
  double qualityFirst = std::numeric_limits<double>::quiet_NaN();  // percent
  double qualityLast = std::numeric_limits<double>::quiet_NaN();   // NaN: no "last" line
  int32_t holes = 0;
  int32_t holesWithoutCell = 0;
  // Doubt (reading/column_doubt.h, reading/orientation.h): card columns
  // (1..72) whose reading no evidence settles, unknown ones included; how
  // the card was read; whether its outline runs along the picture's edge;
  // and, when the card as a whole is in doubt, why (in the order found).
  std::vector<int32_t> doubtfulColumns;
  // The doubtful columns by the holes alone, before the unknown ones join
  // them: what doubt is left when the punches, not their characters, count.
  std::vector<int32_t> holeDoubtColumns;
  // Why each card column (index column - 1) is doubtful; None where not.
  std::vector<ColumnDoubtReason> columnDoubt;
  CardOrientation orientation = CardOrientation::AsIs;
  bool orientationSure = true;
  bool touchesEdge = false;
  // Card columns with a cell past the picture's edge (reading/picture_edge.h).
  std::vector<int32_t> outsideColumns;
  // Column pitches the fitted grid lies off the outline's (GridOffOutline);
  // NaN when the grid was not fitted to the holes.
  double gridOffOutline = std::numeric_limits<double>::quiet_NaN();
  std::vector<CardDoubt> doubtReasons;
  // Adds a reason the card as a whole is in doubt.
  void AddDoubtReason(CardDoubt reason) { doubtReasons.push_back(reason); }
  bool HasDoubtReason(CardDoubt reason) const {
    return std::find(doubtReasons.begin(), doubtReasons.end(), reason) != doubtReasons.end();
  }
  // Why card column k (1-based) is doubtful; None when it is not.
  ColumnDoubtReason ColumnReason(int32_t k) const {
    return k >= 1 && static_cast<size_t>(k) <= columnDoubt.size()
               ? columnDoubt[static_cast<size_t>(k - 1)]
               : ColumnDoubtReason::None;
  }
  // True when anything of the reading is in doubt.
  bool Doubtful() const { return !doubtfulColumns.empty() || !doubtReasons.empty(); }
  // Doubt about the holes alone (the card's reason, or a column whose holes
  // are not sure), whatever the code table makes of them.
  bool HoleDoubt() const { return !doubtReasons.empty() || !holeDoubtColumns.empty(); }
  // Doubt that the unknown columns (reported as such) do not already say.
  bool DoubtBeyondUnknown() const {
    if (!doubtReasons.empty()) return true;
    for (int32_t k : doubtfulColumns)
      if (std::find(unknownColumns.begin(), unknownColumns.end(), k) == unknownColumns.end())
        return true;
    return false;
  }
  // Every cell of the fitted grid judged from the pixels; when measured (the
  // grid was fitted to the holes), the decoding reads these instead of the
  // cells of the screened holes.
  CellDecisions cells;
};

class ReadingPipeline {
 public:
  explicit ReadingPipeline(Trace trace, PipelineOptions options = {});

  // Called during long steps so that a window can repaint; may be empty.
  void SetYield(YieldFn yield) { yield_ = std::move(yield); }
  void SetCodeTableName(std::string name) { CodeTableName = std::move(name); }
  // How many card columns, from column 1, DecodeCard decodes (72 or 80).
  void SetDecodedColumns(int columns) { DecodedColumns = columns; }
  const PipelineOptions& Options() const { return options_; }

  // --- The scan, the pieces and the card read last, read-only ---
  // `load` fills the pipeline's scan, which reports through the pipeline's
  // trace (ScanSource::Open, or Scan::LoadScanFile then CheckScanHeader);
  // returns what `load` returns. The pieces traced from the scan before stay
  // until the next trace.
  template <class Load>
  decltype(auto) LoadScan(Load&& load) {
    return std::forward<Load>(load)(scan);
  }
  const Scan& GetScan() const { return scan; }
  // Hands the scan over (for a page that keeps it after the pipeline is
  // gone); the pipeline's is left moved from until the next LoadScan.
  Scan TakeScan() { return std::move(scan); }
  // The pieces of the last trace, as the identification left them
  // (discarded ones marked, kept cards' outlines compressed).
  const PieceStore& Pieces() const { return store; }
  // The area moments of piece p's traced outline (zero for a piece of less
  // than a pixel, or one outside 1..PieceCount()), by the last identification.
  ShapeMoments PieceOutlineMoments(int32_t p) const;
  // The candidate card whose outline holds piece p's start point (p itself
  // for a candidate card), 0 for none, by the last identification.
  int32_t OwnerOf(int32_t p) const;
  // An accepted card's four corner scores under the model's pose on its kept
  // outline (reading/orientation.h), as ReadCard weighs them before any half
  // turn; all zero for a piece that is no candidate.
  CornerScores CardCorners(int32_t card) const;
  // The grid of the card read last (ReadCard), as fitted or placed by the
  // outline; turned with the card when its orientation called for it.
  CardGrid LastGrid() const { return {GridOrigin, ColumnStep, RowStep}; }
  // The card read last's holes, in piece order from index 1: their cells
  // (grid column 1..80, grid row 1..12), (0, 0) for none; index 0 unused.
  const punten& LastHoleCells() const { return HoleCells; }
  // The grid and decided cells of the card read last as fitted, before any
  // half turn (where the result drawing's grid dots stand); they hold once a
  // grid was fitted.
  const CardGrid& LastFittedGrid() const { return FittedGrid; }
  const CellDecisions& LastFittedCells() const { return FittedCells; }
  // The lattice's projective map of the card read last, when one was taken.
  const std::optional<LatticeMap>& LastGridMap() const { return GridMap; }
  // The code table LoadCodeTable loaded last (entry 0 "?" before any).
  const CodeTableEntries& GetCodeTable() const { return CodeTable; }

  // Releases the traced pieces and the scan's bytes.
  void Release();

  // --- Process: trace and identify ---
  // Traces the loaded scan (nothing when it is not proper) and identifies
  // the cards; TooManyPieces when the trace stops at its budget.
  Identification TraceAndIdentify();
  // The trace alone: false when it stops at its budget (nothing is kept).
  bool TracePieces();
  Identification IdentifyCards();
  // Screening: true when the contour (of the given piece) matches the model
  // in area, trace and determinant; otherwise the piece is discarded.
  bool MatchesModel(int32_t piece, Contour& contour, const Ponskaart& model, bool report);
  // The same for a piece whose outline's area moments are already known.
  bool MatchesModel(int32_t piece, const ShapeMoments& moments, const Ponskaart& model,
                    bool report);
  bool DiffersFromModel(const Contour& contour, const Ponskaart& model) const;
  bool DiffersFromModel(const ShapeMoments& moments, const Ponskaart& model) const;
  double HoleMargin() const;
  // The area moments of piece p's outline into `block`, from the lattice
  // sums of its nodes (Area first, so that it is set when a later field
  // throws NumericError).
  void PieceAreaMoments(int32_t p, const LatticeSums& sums, ShapeMoments& block) const;

  // --- Select and read ---
  // The accepted card whose outline contains the point (highest piece
  // number wins), or 0.
  int32_t CardAt(RealPoint point);
  bool IsAcceptedCard(int32_t piece) const;
  bool IsHoleOf(int32_t piece, int32_t card) const;
  // Position of the piece among the card candidates (1..), or 0.
  int32_t CandidatePosition(int32_t piece) const;
  CardReading ReadCard(int32_t card);
  // last: the fit's last pass (else its first).
  void PrintFitQuality(bool last, double total, int32_t n);
  // The card's orientation by evidence (reading/orientation.h): turns the
  // grid and HoleCells by half a turn when the code calls for it.
  void SettleOrientation(CardReading& reading, const CornerScores& corners);
  // Doubt per column and for the card (reading/column_doubt.h).
  void MarkDoubt(CardReading& reading, const Contour& card, const momenten& holes);

  // --- Code table and decoding ---
  // Loads CodeTable from CodeTableName (anew for every card decoded, so an
  // edited file is read again), or from the table handed to UseCodeTable.
  CodeTableLoad LoadCodeTable();
  // A table read once for the whole run, shared by every reading chain.
  void UseCodeTable(std::shared_ptr<const CodeTableFile> table) {
    sharedCodeTable_ = std::move(table);
  }
  // Decodes the reading's measured cells, else HoleCells: Decoded with the text and unknown
  // columns, or CodeTableFailed with the load's outcome.
  void DecodeCard(CardReading& reading);
  // The decoding on its own, without a picture: decodes hole cells given by
  // hand (as LastHoleCells gives them) as DecodeCard decodes a card's; they
  // stand for the card read last from then on.
  void DecodeCells(punten holeCells, CardReading& reading);

 private:
  Scan scan;
  PieceStore store;

  // Per-run state of the identification.
  int32_t CardCandidateCount = 0;
  integers SortedPieces;
  momenten CardMoments;  // of each candidate's traced outline, by position in SortedPieces
  // The area moments of every piece's traced outline (before any
  // compression), by piece number; zero for a piece of less than a pixel.
  momenten PieceMoments;
  // Of each accepted candidate's compressed outline (the one kept): its area
  // moments and the card model's pose on it, by position in SortedPieces.
  momenten CardOutlineMoments;
  std::vector<ModelPose> CardPoses;
  Ponskaart CardModel;
  integers PieceOwner;
  integers OwnerOrder;

  // The grid of the card read last.
  RealPoint GridOrigin;
  RealPoint ColumnStep;
  RealPoint RowStep;
  // The grid and decided cells of the card read last as fitted, before the
  // orientation may have turned them half a turn (the result drawing's grid
  // dots stand there); they hold once a grid was fitted.
  CardGrid FittedGrid;
  CellDecisions FittedCells;
  // The lattice's projective map fitted to the holes (shape/projective_grid.h),
  // where it places the cells instead of the affine grid above.
  std::optional<LatticeMap> GridMap;

  // Holes of the card read last: (column 1..80, row 1..12), (0, 0) = no cell.
  punten HoleCells;

  // Black pieces that failed the hole test and are big enough to matter
  // (filled by IdentifyCards; see reading/column_doubt.h).
  std::vector<UnscreenedPiece> Unscreened;

  // Entry 0 is "?"; entries 1..62: the character, then its 12 row marks.
  CodeTableEntries CodeTable;
  std::string CodeTableName = kDefaultCodeTableName;
  int DecodedColumns = kTextColumns;

  // The pieces to draw are taken from the identification's own state.
  friend std::vector<DrawnPiece> DrawnPieces(const ReadingPipeline& pipeline);

  void Yield() const {
    if (yield_) yield_();
  }
  Trace trace_;
  PipelineOptions options_;
  YieldFn yield_;
  // The orientation's Orientation event, emitted after the decoding's.
  std::array<int64_t, 5> orientationNote_{};
  std::array<double, 1 + kGridRows> orientationMeasures_{};
  std::shared_ptr<const CodeTableFile> sharedCodeTable_;
};

// True when |specimen - model| < tolerance (strictly).
bool WithinTolerance(double tolerance, double modelValue, double specimenValue);

}  // namespace tessaro
