// Keeping what was read: Edit > Read all cards reads every accepted card in
// piece order into the card list beside the picture (numbered 1..n, its
// piece number, a mark for doubt, and its 72 characters, "?" where a column
// is in no table entry); the status line counts the cards read and, in red,
// those with doubtful columns and those to be scanned again; a line chosen there
// shows that card's grid on the drawing and its text in the status line.
// File > Save text writes the cards read, one line each; File > Save JSON
// the objects tessaro-read --json writes. Edit > Copy copies the text of the
// card read last or chosen in the list.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "base/atomic_file.h"
#include "base/errors.h"
#include "base/sha256.h"
#include "reading/apply_corrections.h"
#include "reading/card_json.h"
#include "reading/card_kind.h"
#include "reading/code_choice.h"
#include "reading/json_text.h"
#include "reading/shipped_codes.h"
#include "window/form.h"

namespace tessaro {

namespace {

// The list's columns: the card's place in the list (1..n), its piece number
// (piece numbers run to six digits on a page), a mark ('?' doubtful, '!' to
// be scanned again, '*' corrected, ' ' read and sure), then the text and what
// is in doubt.
constexpr int kListNumberWidth = 4;
constexpr int kPieceNumberWidth = 6;

// A folder's deck has the picture's name after the place, in a column of
// `pictureWidth` characters.
std::string CardLine(int32_t place, const std::string& picture, size_t pictureWidth,
                     const CardReading& r, bool corrected) {
  const bool decoded = r.outcome == CardReading::Outcome::Decoded;
  const char mark = !decoded ? '!' : r.Doubtful() ? '?' : corrected ? '*' : ' ';
  char number[16];
  std::snprintf(number, sizeof number, "%*d ", kListNumberWidth, place);
  std::string head = number;
  if (pictureWidth > 0) {
    head += picture;
    head.append(pictureWidth + 1 - std::min(picture.size(), pictureWidth), ' ');
  }
  char piece[24];
  std::snprintf(piece, sizeof piece, "%*d %c ", kPieceNumberWidth, r.card, mark);
  head += piece;
  if (!decoded) return head + std::string(kRescanMessage);
  std::string line = head + r.text;
  if (r.Doubtful()) line += "  " + DoubtDetail(r.doubtfulColumns, DoubtReasonsText(r));
  return line;
}

std::string PictureName(const std::string& picture) {
  return std::filesystem::path(picture).filename().string();
}

// Written whole to a temporary file and renamed into place: a full disk
// never leaves half a file under the name chosen.
void WriteLines(const std::string& fileName, const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + '\n';
  WriteBytesAtomically(fileName, std::vector<uint8_t>(all.begin(), all.end()));
}

// The provenance members tessaro-read gives its objects, naming the window as
// the program that wrote them: the window reads as tessaro-read does without
// --code, in the first shipped code.
struct RunProvenance {
  nlohmann::json program = {{"name", "tessaro"}, {"version", TESSARO_VERSION}};
  nlohmann::json code;
  std::vector<LoadedCode> shipped;  // the text codes a binary card is told from
  std::vector<const CodeTableEntries*> text;

  RunProvenance() : shipped(LoadShippedCodes()) {
    std::string tableSha256;
    try {
      tableSha256 = RegularFileSha256(kDefaultCodeTableName).value_or("");
    } catch (const IoError&) {
      // A table that cannot be read failed every card already.
    }
    code = {{"name", std::string(kShippedCodes[0].name)}, {"sha256", tableSha256}};
    for (const LoadedCode& loaded : shipped) text.push_back(&loaded.code.entries);
  }
};

}  // namespace

void TForm1::SetUpKeeping() {
  ReadAll1.SetOnClick([this] { ReadAll1Click(); });
  SaveText1.SetOnClick([this] { SaveText1Click(); });
  SaveJson1.SetOnClick([this] { SaveJson1Click(); });
  Copy1.SetOnClick([this] { Copy1Click(); });
  Copy1.SetShortcuts({"Ctrl+C"});
  CopyAll1.SetOnClick([this] { CopyAll1Click(); });
  Form1.CardList().SetOnLineChosen([this](int32_t index) { CardLineChosen(index); });
}

void TForm1::ForgetKeptCards() {
  KeptCards.clear();
  keptPicture_.clear();
  changedPicture_.clear();
  pictureWidth_ = 0;
  if (folder_) folder_->reads.clear();
  edits_.clear();
  undo_.clear();
  redo_.clear();
  chosenCard_ = -1;
  goTo_.reset();
  correctionsChanged_ = false;
  SelectedText.reset();
  Form1.CardList().SetLines({});
  Form1.CardList().SetVisible(false);
  UpdateKeepCommands();
}

void TForm1::UpdateKeepCommands() {
  Save1.SetEnabled(!KeptCards.empty());
  SaveText1.SetEnabled(!KeptCards.empty());
  SaveJson1.SetEnabled(!KeptCards.empty());
  Copy1.SetEnabled(SelectedText.has_value());
  CopyAll1.SetEnabled(!KeptCards.empty());
}

void TForm1::ReadAll1Click() {
  RunCommand([this] {
    if (!ReadAll1.Enabled() || !read_) return;
    SelectArmed = false;
    Image1.SetCursor(ui::ImageCursor::Default);
    std::vector<ScanCard> kept;
    for (const ScanCard& card : read_->pages.front().cards) {
      if (card.reading.outcome == CardReading::Outcome::CodeTableFailed) {
        ReportReading(card.reading);
        return;
      }
      kept.push_back(card);
    }
    // The cards' outlines are in the overlay now: the picture open comes
    // back in place of Process's drawing, at the zoom shown.
    if (shownPicture_ == Shown::Drawing) {
      const double zoom = Image1.Zoom();
      ShowOpenPicture(/*decode=*/true);
      SetViewZoom(zoom);
    }
    ListKeptCards(std::move(kept));
  });
}

void TForm1::ListKeptCards(std::vector<ScanCard> kept, std::vector<int32_t> pictures,
                           const std::string& moreStatus) {
  KeptCards = std::move(kept);
  keptPicture_ = std::move(pictures);
  pictureWidth_ = 0;
  for (size_t i = 0; i < keptPicture_.size(); ++i)
    pictureWidth_ = std::max(pictureWidth_, PictureName(CardPicture(i)).size());
  changedPicture_.assign(folder_ ? folder_->pictures.size() : 0, false);
  edits_.clear();
  for (const ScanCard& card : KeptCards) edits_.push_back({card.reading, {}});
  undo_.clear();
  redo_.clear();
  chosenCard_ = -1;
  correctionsChanged_ = false;
  const std::optional<std::string> damaged = LoadSavedCorrections();
  std::vector<std::string> lines;
  int32_t refused = 0;
  int32_t doubtful = 0;
  for (const ScanCard& card : KeptCards) {
    lines.push_back(ListLine(lines.size()));
    if (card.reading.outcome != CardReading::Outcome::Decoded)
      ++refused;
    else if (card.reading.Doubtful())
      ++doubtful;
  }
  Form1.CardList().SetLines(lines);
  Form1.CardList().SetVisible(true);
  // The first card is the one chosen; the status line then counts them all.
  Form1.CardList().SelectLine(-1);
  SelectedText.reset();
  cursorColumn_ = 1;
  if (!KeptCards.empty()) ShowKeptCard(0);
  UpdateKeepCommands();
  Report(refused == 0 && doubtful == 0 ? kBlack : kRed,
         std::to_string(KeptCards.size() - static_cast<size_t>(refused)) + " cards read" +
             (doubtful == 0 ? "" : ", " + std::to_string(doubtful) + " with doubtful columns") +
             (refused == 0 ? "" : ", " + std::to_string(refused) + " to be scanned again") +
             moreStatus);
  if (damaged) Report(kRed, *damaged);
  UpdateCorrectCommands();
}

void TForm1::Relist(size_t index) {
  ScanCard& card = KeptCards[index];
  const CardEdits& edits = edits_[index];
  card.reading = edits.asRead;
  if (!edits.corrections.empty()) {
    CardCorrections laid;
    laid.columns = edits.corrections;
    ApplyCorrections(laid, card.reading);
  }
  std::vector<std::string> lines = Form1.CardList().Lines();
  if (index < lines.size()) lines[index] = ListLine(index);
  const int32_t selected = Form1.CardList().SelectedLine();
  Form1.CardList().SetLines(lines);
  Form1.CardList().SelectLine(selected);
}

std::string TForm1::ListLine(size_t card) const {
  return CardLine(static_cast<int32_t>(card) + 1, PictureName(CardPicture(card)), pictureWidth_,
                  KeptCards[card].reading, !edits_[card].corrections.empty());
}

void TForm1::CardLineChosen(int32_t index) {
  RunCommand([this, index] { ShowKeptCard(index); });
}

void TForm1::ShowKeptCard(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= KeptCards.size()) return;
  // A card of another picture of the folder's deck: that picture shown first.
  if (FolderDeck() && keptPicture_[static_cast<size_t>(index)] != folder_->current)
    ShowDeckPicture(keptPicture_[static_cast<size_t>(index)]);
  if (!read_) return;
  const ScanCard& card = KeptCards[static_cast<size_t>(index)];
  const ScanPage& page = read_->pages.front();
  chosenCard_ = index;
  goTo_.reset();
  Form1.CardList().SelectLine(index);
  std::vector<int32_t> corrected;
  for (const ColumnCorrection& c : edits_[static_cast<size_t>(index)].corrections)
    corrected.push_back(c.column);
  ShowCard(card, std::move(corrected));
  // The middle of the card's outline (pixels of the picture read), where it
  // lies in the picture shown.
  RealPoint middle{page.width / 2.0, page.height / 2.0};
  if (!card.outline.empty()) {
    double x0 = card.outline.front().x, x1 = x0, y0 = card.outline.front().y, y1 = y0;
    for (const RealPoint& p : card.outline) {
      x0 = std::min(x0, p.x);
      x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y);
      y1 = std::max(y1, p.y);
    }
    middle = {(x0 + x1) / 2, (y0 + y1) / 2};
  }
  const RealPoint at = ShownFrame().ToFile(middle);
  Image1.ScrollTo(static_cast<int32_t>(at.x), static_cast<int32_t>(at.y));
  if (card.reading.outcome != CardReading::Outcome::Decoded) {
    SelectedText.reset();
    Report(kRed, kRescanMessage);
  } else {
    SelectedText = card.reading.text;
    ReportReading(card.reading);
  }
  UpdateKeepCommands();
  UpdateCorrectCommands();
}

void TForm1::SaveText1Click() {
  RunCommand([this] {
    std::string name = SaveSuggestion(".txt");
    if (!app_.Dialogs().AskSaveFileName("Save text", "Text (*.txt);;All files (*)", name)) return;
    WriteText(name);
  });
}

void TForm1::WriteText(const std::string& name) {
  std::vector<std::string> lines;
  for (const ScanCard& card : KeptCards)
    if (card.reading.outcome == CardReading::Outcome::Decoded) lines.push_back(card.reading.text);
  WriteLines(name, lines);
  SaveCorrectionsFile();
  savedAs_ = SavedAs::Text;
  savedName_ = name;
  Report(kBlack, std::to_string(lines.size()) + " cards saved in " + name);
}

void TForm1::SaveJson1Click() {
  RunCommand([this] {
    std::string name = SaveSuggestion(".json");
    if (!app_.Dialogs().AskSaveFileName("Save JSON", "JSON lines (*.json);;All files (*)", name))
      return;
    WriteJson(name);
  });
}

void TForm1::WriteJson(const std::string& name) {
  // The picture's digest as the command-line reader gives it (--resume),
  // once per picture.
  std::map<std::string, std::optional<std::string>> sha256;
  const RunProvenance run;
  std::vector<std::string> lines;
  for (size_t i = 0; i < KeptCards.size(); ++i) {
    const ScanCard& inFile = KeptCards[i];
    const std::string& picture = CardPicture(i);
    if (!sha256.contains(picture)) sha256[picture] = RegularFileSha256(picture);
    const std::optional<std::string>& digest = sha256[picture];
    const bool decoded = inFile.reading.outcome == CardReading::Outcome::Decoded;
    CardReading reading = inFile.reading;
    const CardKind kind = ClassifyCard(reading.punched, run.text);
    // A binary card's columns mean no characters: only its holes can be in doubt.
    if (decoded && kind == CardKind::Binary) KeepHoleDoubtOnly(reading);
    nlohmann::json j = CardJson(picture, reading, CardImport(i));
    j["program"] = run.program;
    j["code"] = run.code;
    j["picture_sha256"] = digest ? nlohmann::json(*digest) : nlohmann::json(nullptr);
    if (decoded) j["kind"] = CardKindName(kind);
    if (!edits_[i].corrections.empty() && decoded) {
      CorrectedCard corrected{edits_[i].asRead.text, edits_[i].corrections};
      AddCorrectionsJson(j, corrected, kTextColumns);
    }
    lines.push_back(DumpJson(j));
  }
  WriteLines(name, lines);
  SaveCorrectionsFile();
  savedAs_ = SavedAs::Json;
  savedName_ = name;
  Report(kBlack, std::to_string(lines.size()) + " cards saved in " + name);
}

void TForm1::CopyAll1Click() {
  RunCommand([this] {
    std::string all;
    for (const ScanCard& card : KeptCards)
      if (card.reading.outcome == CardReading::Outcome::Decoded) all += card.reading.text + '\n';
    if (!KeptCards.empty()) app_.SetClipboardText(all);
  });
}

void TForm1::Copy1Click() {
  RunCommand([this] {
    if (SelectedText) app_.SetClipboardText(*SelectedText);
  });
}

}  // namespace tessaro
