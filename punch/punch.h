// The card punch: renders lines of text as IBM 80-column cards into a scan of
// the kind the reader takes. It uses real card geometry (inches), not the
// reader's model: card 7 3/8 x 3 1/4 in with the cut corner, column 1 centre
// 0.251 in from the edge, column pitch 0.087 in, row 12 centre 0.25 in from
// the top, row pitch 0.25 in, hole 0.055 x 0.125 in.
//
// Seen from the back (the default) the cut corner is at the upper right and
// card column 1 at the right; the front view is the mirror image. Pixel
// coverage is computed per pixel (anti-aliased) and then thresholded at half
// coverage, as a scanner would.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "punch/card_shape.h"
#include "punch/hole_lattice.h"

namespace tessaro::punch {

// Twelve rows of one column, from row 12 (index 0), 11, 0, 1, ... to 9
// (index 11); true = punched.
using ColumnCode = std::vector<bool>;

// IBM 029 / EBCDIC card code of a character, or nothing when the character
// has no code in the table shipped as data/ibmkaart.tex.
std::optional<ColumnCode> CardCode(char c);

// All characters of the shipped code table, in its entry order.
const std::string& CodeTableCharacters();

// The text of the code table file in the reader's format.
std::string CodeTableFileText();

// What is printed on a card's front (seen only in the front view). Sizes are
// those of real cards: see front_print.h.
struct PrintSpec {
  bool form = false;            // digits 0-9 in rows 0-9, column numbers, field lines
  bool interpretation = false;  // the card's text along the top edge
  std::string stamp;            // a bold stamp over some columns; empty: none
  int stampColumn = 20;         // card column under the stamp's first letter
  int stampRow = 3;             // card row (0..9) under the stamp's middle
  double stampTurnDeg = -4.0;   // the stamp is turned this much against the card
  double ink = 0.9;             // fraction of the card's light the ink takes (0..1)
};

struct CardSpec {
  std::string text;        // up to 80 characters; columns past the text stay blank
  // When not empty: the punches of columns 1.. (up to 80) as they are, in
  // place of the text's codes (the text is then only printed).
  std::vector<ColumnCode> columns;
  double centreXmm = 0.0;  // centre of the card on the page, millimetres
  double centreYmm = 0.0;
  double rotationDeg = 0.0;  // turned clockwise on the screen
  bool front = false;        // front view (mirror image, cut corner upper left)
  CardShape shape;           // the standard outline unless changed
  PrintSpec print;
  // Every hole this many column pitches along the card from its column
  // (towards column 80 when positive): a card punched off register. The
  // outline and the print stay where they are.
  double holeShiftColumns = 0.0;
  // The lattice of the holes: the 80-column card's unless changed (a
  // look-alike). Column k of the text or of `columns` is its column k; rows
  // past its own are not punched.
  HoleLattice lattice;
};

struct DustSpec {
  int count = 0;              // specks on the page (cards and ground)
  double areaOfHole = 0.25;   // speck area as a fraction of one hole's area
  bool clearOfEdges = false;  // keep every speck a pixel away from card and hole edges
};

struct PageSpec {
  double widthMm = 210.0;
  double heightMm = 297.0;
  double dpi = 150.0;
  std::vector<CardSpec> cards;
  DustSpec dust;
  uint32_t seed = 1;
  double holeScaleX = 1.0;  // hole width and height times these
  double holeScaleY = 1.0;
};

// Coverage of the card material per pixel, 0 (ground) .. 1 (card), row 0 at
// the top, width*height values.
struct CoverageImage {
  int32_t width = 0;
  int32_t height = 0;
  double dpi = 0.0;
  std::vector<float> coverage;
  int32_t dustPlaced = 0;  // specks placed (ScatterDust may give up on some)
};

CoverageImage RenderCoverage(const PageSpec& page);

// 1-bit BMP, cards white on black (pixel white where coverage >= 0.5),
// palette black then white, resolution from dpi in the header.
std::vector<uint8_t> EncodeBmp(const CoverageImage& image);

// Convenience: render and encode.
std::vector<uint8_t> PunchPage(const PageSpec& page);

// A page just large enough for the given cards laid one under the other with
// a margin, each card's text from lines.
PageSpec DeckPage(const std::vector<std::string>& lines, double dpi);

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// --- Pictures as other scanners give them (for the reader's import) ---

enum class PictureFormat { Bmp, Png, Jpeg, Tiff };

// How a picture looks. The tones, 0..255, before blur and noise:
//   plain        card 205 on a ground of 45, holes show the ground
//   backlit      card 30, holes and ground 240 (light shines through)
//   white ground card 160 on a ground of 235
//   white lid    a cream card 226 under a scanner's white lid 240: holes only
//                a few levels lighter than the card
// A pixel's tone mixes card and ground by its coverage (anti-aliased edges).
struct PictureLook {
  bool grey = false;    // 8 bits of grey; otherwise two colours (tone >= 128 white)
  bool colour = false;  // 24-bit colour: the grey tone tinted cream (implies grey tones)
  bool backlit = false;
  bool whiteGround = false;
  bool creamOnWhiteLid = false;
  double blurPx = 0.0;  // Gaussian blur, standard deviation in pixels
  double noise = 0.0;   // added grey noise, standard deviation in tone levels
  uint32_t seed = 1;    // of the noise
};

struct PictureSpec {
  PictureFormat format = PictureFormat::Bmp;
  PictureLook look;
  // Resolution written into the file, whole dots per inch: the render's own
  // when empty, none when 0 (a TIFF then reads back with its reader's default).
  std::optional<int32_t> fileDpi;
  int32_t jpegQuality = 85;  // 1..100
};

// The tone of every pixel (row 0 at the top), blurred and noisy as the look
// says; the same seed gives the same picture.
std::vector<uint8_t> RenderTones(const CoverageImage& image, const PictureLook& look);

// Blur and noise as the look says (the tones themselves are the caller's),
// rounded to 0..255.
std::vector<uint8_t> FinishTones(std::vector<float> tone, int32_t width, int32_t height,
                                 const PictureLook& look);

// The picture file's bytes for tones already made (width * height of the
// image, row 0 at the top), written as the spec says; the image gives the
// size and the render's resolution.
std::vector<uint8_t> EncodeTones(const CoverageImage& image, const std::vector<uint8_t>& tones,
                                 const PictureSpec& spec);

// The same for a colour picture of three planes (red, green, blue; each
// width * height of the image): written as 24-bit colour whatever the look.
std::vector<uint8_t> EncodeRgb(const CoverageImage& image, const std::vector<uint8_t>& red,
                               const std::vector<uint8_t>& green, const std::vector<uint8_t>& blue,
                               const PictureSpec& spec);

// The picture file's bytes. Two colours (no grey or colour look): a BMP
// without other changes is EncodeBmp's proper scan (the stated resolution
// patched in when fileDpi is given); PNG and BMP are written with one bit per
// pixel and TIFF as Group 4 fax, which the reader only takes through its
// import. JPEG is always grey.
std::vector<uint8_t> EncodePicture(const CoverageImage& image, const PictureSpec& spec);

// The format that a file name's extension names (.png, .jpg/.jpeg, .tif/.tiff,
// .bmp; any case), or nothing.
std::optional<PictureFormat> FormatOfName(const std::string& path);

}  // namespace tessaro::punch
