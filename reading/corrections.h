// A person's corrections to the reading of one picture, kept beside it in a
// small JSON file, "<picture>.tessaro.json" (the picture's whole name, so
// that card.png and card.jpg keep theirs apart). The window writes it when the
// person saves; tessaro-read applies it when present.
//
// A card is found again by its page (from 1) and its centroid in the file's
// own pixels (within kCentroidTolerance); its piece number is kept for the
// person reading the file. Per corrected column: the character read, the
// character it is now, and its punches (12 marks for the rows 12, 11, 0, 1,
// ..., 9, 'O' punched, ' ' not), which also hold patterns no character has
// (the character is then "?").
//
// The file is read with bounded size and checked member by member: a damaged
// or hostile file gives a CorrectionsError naming the file and what is wrong,
// never a partial result.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/types.h"

namespace tessaro {

// The file's format number, "version" in the file.
inline constexpr int kCorrectionsVersion = 1;
// Larger files are refused unread (a deck of pages holds far less).
inline constexpr int64_t kMaxCorrectionsBytes = 4 * 1024 * 1024;
// A card's centroid read again lies this close to the one saved, in pixels
// (the same file read the same way gives the same centroid; cards on a page
// lie a card's width apart).
inline constexpr double kCentroidTolerance = 20.0;

class CorrectionsError : public TessaroError {
 public:
  using TessaroError::TessaroError;
};

struct ColumnCorrection {
  int32_t column = 0;     // card column, 1..80
  std::string read;       // the character the reader gave
  std::string corrected;  // one printable ASCII character ("?": no character has the punches)
  std::string punches;    // 12 marks, rows 12, 11, 0..9
  bool operator==(const ColumnCorrection&) const = default;
};

struct CardCorrections {
  int32_t page = 1;
  int32_t card = 0;   // piece number when saved
  RealPoint centroid;  // file pixels
  std::vector<ColumnCorrection> columns;  // ascending column, each column once
};

struct PictureCorrections {
  std::vector<CardCorrections> cards;
  bool Empty() const { return cards.empty(); }
  // The card saved at this page nearest the centroid, within kCentroidTolerance.
  const CardCorrections* Find(int32_t page, RealPoint centroid) const;
  CardCorrections* Find(int32_t page, RealPoint centroid);
};

// "<picture>.tessaro.json".
std::string CorrectionsFileFor(const std::string& picture);

// The corrections in the file; nullopt when there is no such file.
// CorrectionsError when it cannot be read, is too large, not a regular file,
// or not a valid corrections file.
std::optional<PictureCorrections> LoadCorrections(const std::string& file);

// The same from the file's text (`file` names it in errors).
PictureCorrections ParseCorrections(const std::string& text, const std::string& file);

std::string CorrectionsText(const PictureCorrections& corrections);

// Writes the file atomically (base/atomic_file.h); with no corrections left
// the file is removed instead. IoError when that fails.
void SaveCorrections(const std::string& file, const PictureCorrections& corrections);

}  // namespace tessaro
