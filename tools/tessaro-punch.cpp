// tessaro-punch: renders lines of text as punched IBM cards into a two-colour
// BMP scan of the kind the reader takes, one card per line, cards laid one
// under the other on one page.
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/atomic_file.h"
#include "base/console.h"
#include "base/errors.h"
#include "cli/command_line.h"
#include "punch/card_geometry.h"
#include "punch/card_text.h"
#include "punch/deck.h"
#include "punch/punch.h"
#include "punch/scene.h"
#include "reading/data_files.h"
#include "reading/deck_formats.h"
#include "reading/shipped_codes.h"

namespace {

using tessaro::TessaroError;
namespace punch = tessaro::punch;

// "A<sep>B" with two positive numbers, e.g. "1.02,1.1" or "210x297".
std::pair<double, double> ParsePair(const std::string& text, char separator,
                                    const std::string& what) {
  // Splits at the first separator: "1.02,1.1" gives "1.02" and "1.1". Every way to fail, be it no
  // separator, no number, trailing characters or a value out of range, ends in the one message at
  // the bottom.
  const size_t at = text.find(separator);
  if (at != std::string::npos) {
    // std::stod throws when a part has no number at its start or one too large for a double. The
    // empty handler lets control fall through to the common error.
    try {
      size_t used1 = 0, used2 = 0;
      const std::string a = text.substr(0, at), b = text.substr(at + 1);
      const double first = std::stod(a, &used1);
      const double second = std::stod(b, &used2);
      // stod stops quietly at the first character it can't use, so the used count is compared with
      // the length: "297mm" uses 3 of 5 characters and is refused. A NaN fails the test above
      // zero; infinity passes it and is caught by isfinite.
      if (used1 == a.size() && used2 == b.size() && first > 0 && second > 0 &&
          std::isfinite(first) && std::isfinite(second)) {
        return {first, second};
      }
    } catch (const std::exception&) {
    }
  }
  throw TessaroError(what + " \"" + text + "\": expected two positive numbers as A" + separator +
                     "B");
}

// Blank lines are kept, since each line stands for one card. "A\r\n\nB" gives "A", "" and "B",
// while a line break at the very end adds no further card. Empty input gives an empty list, which
// main refuses.
std::vector<std::string> ReadLines(std::istream& in) {
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    // getline removes only the line feed. The carriage return of a Windows text file would
    // otherwise count as a character of the card.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  if (in.bad()) throw tessaro::IoError("standard input", "read failed");
  return lines;
}

// Returns the bytes unchanged, with no handling of line ends, because binary decks pass through
// here as well as text. An empty file gives an empty string, not an error.
std::string ReadAll(const std::string& file) {
  if (file == "-") {
    std::string bytes{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    if (std::cin.bad()) throw tessaro::IoError("standard input", "read failed");
    return bytes;
  }
  // Binary mode keeps platforms that translate line ends in text mode from altering the bytes of a
  // deck.
  std::ifstream in(file, std::ios::binary);
  if (!in) throw tessaro::IoError(file, "cannot be opened");
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw tessaro::IoError(file, "read failed");
  return bytes;
}

// Goes through ReadLines so that a text deck follows the same rules for line ends and blank lines
// as standard input.
std::vector<std::string> SplitLines(const std::string& text) {
  std::istringstream in(text);
  return ReadLines(in);
}

// The code table of a text deck: a shipped code by name or a file.
tessaro::CodeTableEntries LoadTable(const std::string& code, const std::string& file) {
  // A table file takes precedence, and the code name is looked up only when no file is given. The
  // command line lets just one of the two through, and main calls this only when one of them is
  // set.
  std::string path = file;
  if (path.empty()) {
    const auto shipped = tessaro::ShippedCodeNamed(code);
    if (!shipped) throw TessaroError("no card code named \"" + code + "\"");
    path = tessaro::FindDataFile(std::string(shipped->file));
  }
  tessaro::CodeTableFile table = tessaro::ReadCodeTableFile(path);
  if (!table.load) throw TessaroError("code table " + path + " missing or damaged");
  return table.entries;
}

// Spreads the low twelve bits over twelve flags, highest bit first: 0x900 is 0x800 plus 0x100 and
// sets flags 0 and 3. Bits above 0x800 are ignored.
punch::ColumnCode ColumnOf(tessaro::ColumnPunches punches) {
  punch::ColumnCode code(12, false);
  for (size_t r = 0; r < 12; ++r) code[r] = (punches & (0x800u >> r)) != 0;
  return code;
}

}  // namespace

// Works in stages: gather the cards as text or punches, lay them out on a page, adjust each card,
// render the page to a coverage image, then give it tones and encode it. Bad input throws or
// returns before the file is written.
int main(int argc, char** argv) {
  tessaro::StreamConsole errors(std::cerr, "standard error");
  tessaro::StreamConsole report(std::cout);

  CLI::App app{
      "Renders text lines as punched IBM 80-column cards into a 1-bit BMP scan (cards white on "
      "black, seen from "
      "the back unless --front). One card per line, read from standard input unless --text is "
      "given. With "
      "--format, --grey, --backlit and the like it writes pictures as other scanners give them "
      "(PNG, JPEG, "
      "TIFF, BMP of any depth), which the reader takes through its import."};
  std::string output;
  std::vector<std::string> texts;
  double dpi = 150.0;
  std::vector<double> rotations;
  bool front = false;
  int dust = 0;
  double dustSize = 0.25;
  uint32_t seed = 1;
  std::string holeScale;
  std::string pageSize;
  app.add_option("OUT.bmp", output, "Bitmap file to write")->required();
  // A vector option would by default go on taking the arguments after it, so that in "--text HELLO
  // out.bmp" the output name would become a second card. This limits each use to one value.
  app.add_option("--text", texts, "Text of one card (repeatable, one card each)")
      ->allow_extra_args(false);
  app.add_option("--dpi", dpi, "Resolution in dots per inch (default 150)")
      ->check(tessaro::kFiniteNumber);
  app.add_option("--rotate", rotations,
                 "Rotation in degrees, clockwise on the screen: one for all cards or one per card")
      ->check(tessaro::kFiniteNumber)
      ->allow_extra_args(false);
  app.add_flag("--front", front,
               "Show the cards' front (cut corner upper left, column 1 at the left)");
  app.add_option("--dust", dust, "Number of dust specks on the page (default 0)");
  app.add_option("--dust-size", dustSize,
                 "Speck area as a fraction of one hole's area (default 0.25)")
      ->check(tessaro::kFiniteNumber);
  app.add_option("--seed", seed, "Seed of the dust and the noise (default 1)");
  app.add_option("--hole-scale", holeScale, "Hole width and height factors SX,SY (default 1,1)");
  app.add_option("--page", pageSize,
                 "Page size WxH in millimetres (default: just large enough for the cards)");
  // The printing on the front (seen with --front).
  punch::PrintSpec print;
  // Kept outside print because the one flag sets two of its fields, once the command line has been
  // parsed.
  bool printed = false;
  app.add_flag("--printed", printed,
               "Print the front as a real card's: digits 0-9, column numbers, field lines and "
               "the text along the top edge (seen with --front)");
  app.add_option("--stamp", print.stamp,
                 "A bold stamp of this text over some columns (with --front)");
  app.add_option("--ink", print.ink, "Darkness of the print, 0..1 (default 0.9)")
      ->check(tessaro::kFiniteNumber);
  // Pictures as other scanners give them, for the reader's import.
  std::string format;
  punch::PictureSpec picture;
  bool noResolution = false;
  // Stays empty unless given, so the picture's own default is left alone when the option is
  // absent.
  std::optional<int32_t> fileDpi;
  app.add_option("--format", format,
                 "File format: bmp (default), png, jpeg or tiff; default from OUT's extension")
      ->check(CLI::IsMember({"bmp", "png", "jpeg", "jpg", "tiff", "tif"}));
  app.add_flag("--grey", picture.look.grey,
               "8-bit grey instead of two colours (JPEG is always grey)");
  app.add_flag("--colour", picture.look.colour,
               "24-bit colour: a cream card on a dark blue ground");
  app.add_flag("--backlit", picture.look.backlit,
               "Lit from behind: dark card, bright holes and ground");
  app.add_flag("--white-ground", picture.look.whiteGround,
               "A grey card on a white ground (holes white)");
  app.add_flag("--white-lid", picture.look.creamOnWhiteLid,
               "A cream card under a scanner's white lid: holes a few levels lighter than the "
               "card");
  app.add_option("--blur", picture.look.blurPx,
                 "Gaussian blur, standard deviation in pixels (default 0)")
      ->check(tessaro::kFiniteNumber);
  app.add_option("--noise", picture.look.noise,
                 "Grey noise, standard deviation in tone levels 0..255 (default 0)")
      ->check(tessaro::kFiniteNumber);
  app.add_option("--quality", picture.jpegQuality, "JPEG quality 1..100 (default 85)");
  // The pointer is kept so that --file-dpi can exclude this flag: both end up setting
  // picture.fileDpi, and only one can win.
  auto* noRes = app.add_flag("--no-resolution", noResolution, "State no resolution in the file");
  app.add_option("--file-dpi", fileDpi,
                 "State this resolution in the file (whole dpi) instead of the true one")
      ->excludes(noRes);
  // Pictures as people take them: chosen tones, uneven light, a yellow
  // card, a camera tilted over the page.
  std::optional<double> cardTone, groundTone, holeTone, lightLeft, lightTop, yellow;
  std::string tilt, cover;
  std::optional<double> coverTone;
  // Used together with the finite check, since a NaN is not outside the bounds by comparison.
  const auto tone = CLI::Range(0.0, 255.0);
  app.add_option("--card-tone", cardTone, "Tone of the card, 0..255 (grey or colour)")
      ->check(tessaro::kFiniteNumber)
      ->check(tone);
  app.add_option("--ground-tone", groundTone, "Tone of the ground or lid, 0..255")
      ->check(tessaro::kFiniteNumber)
      ->check(tone);
  app.add_option("--hole-tone", holeTone,
                 "Tone seen through a hole (a lid pressed on the card), 0..255; default the "
                 "ground's")
      ->check(tessaro::kFiniteNumber)
      ->check(tone);
  app.add_option("--light-left", lightLeft,
                 "Uneven light: tones times this factor at the left edge, 1 at the right")
      ->check(tessaro::kFiniteNumber)
      ->check(CLI::Range(0.1, 2.0));
  app.add_option("--light-top", lightTop,
                 "Uneven light: tones times this factor at the top edge, 1 at the bottom")
      ->check(tessaro::kFiniteNumber)
      ->check(CLI::Range(0.1, 2.0));
  app.add_option("--yellow", yellow,
                 "With --colour: a yellow card, this share of its blue taken away (0..1)")
      ->check(tessaro::kFiniteNumber)
      ->check(CLI::Range(0.0, 1.0));
  app.add_option("--tilt", tilt,
                 "A photo: the camera 300 mm over the page, tilted X,Y degrees about the page's "
                 "horizontal and vertical centre lines (a keystoned card)");
  app.add_option("--cover", cover,
                 "An object over the picture: the rectangle X0,Y0,X1,Y1 in millimetres from the "
                 "picture's top left corner takes the cover's tone (a ruler or shadow over an edge)");
  app.add_option("--cover-tone", coverTone, "Tone of the --cover object, 0..255 (default 45)")
      ->check(tessaro::kFiniteNumber)
      ->check(tone);
  // Cards unlike the standard one, and cards cut off by the picture's edge.
  std::string corner = "standard";
  double cornerRadiusMm = 0.0;
  bool cornerMark = false;
  std::string shift;
  double holeShift = 0.0;
  app.add_option("--corner", corner,
                 "Corner cut: standard, other (the other top corner) or none (default standard)")
      ->check(CLI::IsMember({"standard", "other", "none"}));
  app.add_option("--corner-radius", cornerRadiusMm,
                 "Round every uncut corner with this radius in millimetres (default 0)")
      ->check(tessaro::kFiniteNumber);
  app.add_flag("--corner-mark", cornerMark,
               "A dark cut-shaped mark on the corner diagonal to the standard cut");
  app.add_option(
      "--shift", shift,
      "Move every card by DX,DY millimetres (the page stays): cards cut off by its edge");
  // Decks as the reader writes them, and text in any card code.
  std::string deckFile;
  std::string deckFormat = "text";
  std::string codeName;
  std::string codeTable;
  app.add_option("--deck", deckFile,
                 "Read the cards from this deck file (\"-\": standard input) instead of text "
                 "lines")
      ->type_name("FILE");
  app.add_option("--deck-format", deckFormat,
                 "Format of --deck: text (default; lines in --code), ebcdic, cr11, h80, bin, cbn "
                 "(as tessaro-read --format writes them)")
      ->check(CLI::IsMember({"text", "ebcdic", "cr11", "h80", "bin", "cbn"}));
  auto* code = app.add_option("--code", codeName,
                              "Text: punch in this shipped card code (029, 026-commercial, "
                              "026-fortran, 1401) instead of the built-in 029")
                   ->check(CLI::IsMember({"029", "026-commercial", "026-fortran", "1401"}));
  app.add_option("--code-table", codeTable, "Text: punch in the card code of this table file")
      ->excludes(code)
      ->type_name("FILE");
  std::string lookAlike = "standard";
  app.add_option("--look-alike", lookAlike,
                 "Punch the holes on another lattice (a card that is no 80-column card): "
                 "round-40 (40 columns of round holes), round-90 (45 columns, two tiers of "
                 "small round holes), pitch-70 (70 columns at 0.1 in); default standard")
      ->check(CLI::IsMember({"standard", "round-40", "round-90", "pitch-70"}));
  app.add_option("--off-register", holeShift,
                 "Punch every hole this many column pitches along the card from its column "
                 "(towards column 80 when positive; default 0)")
      ->check(tessaro::kFiniteNumber)
      ->check(CLI::Range(-2.0, 2.0));
  if (const auto status = tessaro::ParseCommandLine(app, argc, argv)) return *status;
  // Both calls are made before the first write to OUT further down.
  tessaro::IgnoreFileSizeSignal();
  tessaro::RemoveTemporaryFilesOnSignals();
  // Asked before standard input is read or anything is rendered, so an unusable OUT is reported at
  // once.
  if (const std::string refusal = tessaro::OutputRefusal(output); !refusal.empty()) {
    errors.WriteLine("tessaro-punch: " + output + ": " + refusal);
    return 1;
  }

  try {
    // An empty value means the cards come as lines of text, and a set one that they come as
    // punches to decode. The two kinds of input part here and meet again at the layout.
    const std::optional<tessaro::DeckFormat> binaryDeck = tessaro::DeckFormatNamed(deckFormat);
    if (binaryDeck && deckFile.empty()) throw TessaroError("--deck-format needs --deck");
    if (!deckFile.empty() && !texts.empty())
      throw TessaroError("--deck and --text exclude each other");
    // lines decides how many cards are laid out. deckCards holds ready-made punches and, when it
    // is used, must match lines entry for entry by the time the page is built.
    std::vector<std::string> lines;
    std::vector<tessaro::CardPunches> deckCards;
    if (binaryDeck) {
      deckCards = tessaro::DecodeDeck(*binaryDeck, ReadAll(deckFile));
      // One blank text per decoded card makes the layout create the right number of cards with
      // nothing punched from text. Their columns are filled in from deckCards afterwards.
      lines.assign(deckCards.size(), std::string());
    } else {
      // Standard input is read only when neither --deck nor --text is given, so a run with --text
      // does not wait for input.
      lines = !deckFile.empty() ? SplitLines(ReadAll(deckFile))
              : texts.empty()   ? ReadLines(std::cin)
                                : texts;
    }
    if (lines.empty()) throw TessaroError("no text: give --text or lines on standard input");
    // Errors are collected instead of ending the run at the first, so the user sees every bad line
    // in one go.
    bool bad = false;
    if (!binaryDeck && (!codeName.empty() || !codeTable.empty())) {
      const tessaro::CodeTableEntries table = LoadTable(codeName, codeTable);
      for (size_t i = 0; i < lines.size(); ++i) {
        // CardOfText sets this when it fails. A value above 80 means the text is too long;
        // otherwise it is the column whose character the code lacks, so 12 gives "no card code for
        // column 12".
        int column = 0;
        const auto card = tessaro::CardOfText(lines[i], table, column);
        if (card) {
          deckCards.push_back(*card);
          continue;
        }
        errors.WriteLine(
            "tessaro-punch: line " + std::to_string(i + 1) + ": " +
            (column > 80 ? std::to_string(lines[i].size()) + " characters, a card holds at most 80"
                         : "no card code for column " + std::to_string(column)));
        // A failed line adds nothing to deckCards, which then no longer matches lines. This flag
        // ends the run before the two are paired.
        bad = true;
      }
      // The texts have served their purpose once turned into punches. Left in place, they would be
      // punched again in the built-in code, with the columns from deckCards added after them.
      lines.assign(lines.size(), std::string());
    }
    // The deckCards test limits this check to text for the built-in code, since decoded decks and
    // other codes have had their own checks. It stands in the loop condition but does not change
    // while the loop runs.
    for (size_t i = 0; deckCards.empty() && i < lines.size(); ++i) {
      if (const auto problem = punch::CheckCardText(lines[i])) {
        errors.WriteLine("tessaro-punch: line " + std::to_string(i + 1) + ": " + *problem);
        bad = true;
      }
    }
    if (bad) return 1;

    // Left empty without --page, in which case LayOutDeck picks the size.
    std::optional<punch::PageSizeMm> pageMm;
    if (!pageSize.empty()) {
      const auto [w, h] = ParsePair(pageSize, 'x', "page size");
      pageMm = punch::PageSizeMm{w, h};
    }
    punch::PageSpec page = punch::LayOutDeck(lines, rotations, front, dpi, pageMm);
    // Pairs cards by position, so cards[i] must belong to deckCards[i]. The columns are appended,
    // which is right only because the blank texts left none there.
    for (size_t i = 0; i < deckCards.size(); ++i) {
      for (tessaro::ColumnPunches p : deckCards[i]) page.cards[i].columns.push_back(ColumnOf(p));
    }
    // Stamp and ink are already in print from the command line. The copy to the cards has to
    // follow this line, or they would miss the form and the interpretation.
    print.form = print.interpretation = printed;
    for (punch::CardSpec& card : page.cards) card.print = print;
    page.dust.count = dust;
    page.dust.areaOfHole = dustSize;
    page.seed = seed;
    if (!holeScale.empty()) {
      const auto [sx, sy] = ParsePair(holeScale, ',', "hole scale");
      page.holeScaleX = sx;
      page.holeScaleY = sy;
    }
    punch::CardShape shape;
    // The branch for the standard cut is reached by "standard" alone, as the option accepts three
    // words.
    shape.cut = corner == "other"  ? punch::CornerCut::OtherTopCorner
                : corner == "none" ? punch::CornerCut::None
                                   : punch::CornerCut::Standard;
    // Written as a negated comparison so that a NaN is refused along with negative numbers.
    if (!(cornerRadiusMm >= 0.0) || !std::isfinite(cornerRadiusMm))
      throw TessaroError("corner radius must not be negative");
    // The option is in millimetres and the shape in inches: 3.175 mm becomes 0.125 in.
    shape.cornerRadiusIn = cornerRadiusMm / punch::kMmPerInch;
    shape.cornerMark = cornerMark;
    std::pair<double, double> moved{0.0, 0.0};
    // ParsePair can't be used here because it refuses zero and negative numbers, and a shift to
    // the left or upwards needs them.
    if (!shift.empty()) {
      const size_t at = shift.find(',');
      try {
        // Thrown only to reach the handler below, which gives a missing comma and a missing number
        // the same message.
        if (at == std::string::npos) throw std::invalid_argument("no comma");
        moved = {std::stod(shift.substr(0, at)), std::stod(shift.substr(at + 1))};
      } catch (const std::exception&) {
        throw TessaroError("shift \"" + shift + "\": expected two numbers as DX,DY");
      }
    }
    for (punch::CardSpec& card : page.cards) {
      card.shape = shape;
      card.holeShiftColumns = holeShift;
      // The dereference relies on LookAlikeLattice knowing each of the four names the option
      // accepts. A name added to the option must be added there as well.
      card.lattice = *punch::LookAlikeLattice(lookAlike);
      // The shift is added to the place the layout chose and leaves the page size as it was, so a
      // large enough shift takes a card over the edge.
      card.centreXmm += moved.first;
      card.centreYmm += moved.second;
    }
    // Tested after the shift, when the places are final. It only warns, because cards cut off by
    // the edge are one of the pictures this tool is meant to make.
    if (!punch::CardsFitPage(page)) {
      errors.WriteLine(
          "tessaro-punch: warning: the cards do not fit on the page and are cut off at its edge");
    }
    // An explicit format wins over the extension of OUT. With neither to go by, the file becomes a
    // BMP.
    if (!format.empty()) {
      picture.format = format == "png"                         ? punch::PictureFormat::Png
                       : (format == "jpeg" || format == "jpg") ? punch::PictureFormat::Jpeg
                       : (format == "tiff" || format == "tif") ? punch::PictureFormat::Tiff
                                                               : punch::PictureFormat::Bmp;
    } else {
      picture.format = punch::FormatOfName(output).value_or(punch::PictureFormat::Bmp);
    }
    // Dust and noise share one seed, so the same command line asks for the same specks and noise
    // each time.
    picture.look.seed = seed;
    // Zero stands for no resolution stated in the file. The command line has made sure that this
    // and the next line don't both apply.
    if (noResolution) picture.fileDpi = 0;
    if (fileDpi) picture.fileDpi = *fileDpi;
    // Any one of these options calls for the scene encoder. --cover-tone is left out because it
    // only colours the object that --cover describes.
    const bool scene = cardTone || groundTone || holeTone || lightLeft || lightTop || yellow ||
                       !tilt.empty() || !cover.empty();
    std::optional<punch::Camera> camera;
    if (!tilt.empty()) {
      double x = 0.0, y = 0.0;
      try {
        const size_t at = tilt.find(',');
        if (at == std::string::npos) throw std::invalid_argument("no comma");
        size_t used1 = 0, used2 = 0;
        const std::string a = tilt.substr(0, at), b = tilt.substr(at + 1);
        x = std::stod(a, &used1);
        y = std::stod(b, &used2);
        // Refuses text after a number: in "5,3deg" the second part is 4 characters long but stod
        // uses 1.
        if (used1 != a.size() || used2 != b.size()) throw std::invalid_argument("trailing");
      } catch (const std::exception&) {
        throw TessaroError("tilt \"" + tilt + "\": expected two numbers as X,Y degrees");
      }
      // Exactly 60 is refused too. So is a NaN, which stod accepts as input, because the
      // comparison is false for it and the negation then holds.
      if (!(std::abs(x) < 60.0 && std::abs(y) < 60.0))
        throw TessaroError("tilt must be under 60 degrees each way");
      // The last value is the camera's height over the page in millimetres, as the help text of
      // --tilt states.
      camera = punch::Camera{x, y, 300.0};
    }
    // Shared by the page and its unpunched twin below, so both are seen through the same camera
    // and correspond pixel for pixel.
    const auto render = [&](const punch::PageSpec& spec) {
      return camera ? punch::PhotographPage(spec, *camera) : punch::RenderCoverage(spec);
    };
    const punch::CoverageImage image = render(page);
    if (scene) {
      // Starts from the tones that the simple flags stand for and then replaces just those given,
      // so --backlit with --card-tone keeps the rest of the backlit look.
      punch::SceneLook look = punch::SceneOfLook(picture.look);
      if (cardTone) look.cardTone = *cardTone;
      if (groundTone) look.groundTone = *groundTone;
      if (holeTone) look.holeTone = *holeTone;
      if (lightLeft) look.lightLeft = *lightLeft;
      if (lightTop) look.lightTop = *lightTop;
      if (yellow) look.cardYellow = *yellow;
      if (!cover.empty()) {
        double r[4] = {0, 0, 0, 0};
        std::istringstream in(cover);
        char comma = ',';
        bool ok = static_cast<bool>(in >> r[0]);
        // Each round takes one separator and one number, so "10,20,30,40" needs three rounds after
        // the first number. The loop stops at the first mismatch, and ok carries the failure to
        // the check below.
        for (int k = 1; k < 4 && ok; ++k) ok = (in >> comma >> r[k]) && comma == ',';
        // Blanks after the last number are allowed, anything else is refused. The test asks for
        // eof() and not for a good stream, because reading the last number has usually reached the
        // end already.
        ok = ok && (in >> std::ws).eof();
        for (double v : r) ok = ok && std::isfinite(v);
        if (!ok) throw TessaroError("cover \"" + cover + "\": expected X0,Y0,X1,Y1 millimetres");
        look.coverX0Mm = r[0];
        look.coverY0Mm = r[1];
        look.coverX1Mm = r[2];
        look.coverY1Mm = r[3];
      }
      if (coverTone) look.coverTone = *coverTone;
      std::optional<punch::CoverageImage> outline;
      // In the punched page a hole and the ground are both places without card. The same page
      // without punches tells them apart, and is rendered only when holes have a tone of their
      // own, as it costs a second rendering.
      if (holeTone) outline = render(punch::UnpunchedPage(page));
      punch::WriteFileBytes(output, punch::EncodeScene(image, look, picture,
                                                       outline ? &*outline : nullptr));
    } else {
      punch::WriteFileBytes(output, punch::EncodePicture(image, picture));
    }
    // Built after the file has been written, so a failed write gives an error and no report.
    std::ostringstream line;
    // lines.size() is the number of cards for each kind of input, since decoded decks were given
    // one blank text per card.
    line << output << ": " << image.width << " x " << image.height << " pixels, " << lines.size()
         << (lines.size() == 1 ? " card, " : " cards, ") << dpi << " dpi";
    if (noResolution) line << " (none stated in the file)";
    if (fileDpi) line << " (" << *fileDpi << " dpi stated in the file)";
    report.WriteLine(line.str());
    // The number placed is reported beside the number asked for, because the two can differ.
    if (dust > 0) {
      report.WriteLine("Dust: " + std::to_string(image.dustPlaced) + " of " + std::to_string(dust) +
                       " specks placed");
    }
  } catch (const std::exception& e) {
    // Errors thrown anywhere in the block end here and get the tool's name once, so the messages
    // thrown above leave it out.
    errors.WriteLine(std::string("tessaro-punch: ") + e.what());
    return 1;
  }
  return tessaro::FinishStandardOutput("tessaro-punch", 0, 1);
}
