// Keeping what was read: Edit > Read all cards reads every accepted card in
// piece order into the card list beside the picture (its number and its 72
// characters, "?" where a column is in no table entry); a line chosen there
// shows that card's grid on the drawing and its text in the status line.
// File > Save text writes the cards read, one line each; File > Save JSON
// the objects tessaro-read --json writes. Edit > Copy copies the text of the
// card read last or chosen in the list.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "base/atomic_file.h"
#include "base/errors.h"
#include "base/sha256.h"
#include "reading/card_json.h"
#include "reading/json_text.h"
#include "window/form.h"

namespace tessaro {

namespace {

// Card numbers are piece numbers; this many digits line them up.
constexpr int kCardNumberWidth = 4;

// The card's number, its text, and what is in doubt after it.
std::string CardLine(const CardReading& r) {
  char number[16];
  std::snprintf(number, sizeof number, "%*d  ", kCardNumberWidth, r.card);
  if (r.outcome != CardReading::Outcome::Decoded) return number + std::string(kRescanMessage);
  std::string line = number + r.text;
  if (r.Doubtful()) line += "  " + DoubtDetail(r.doubtfulColumns, r.doubtReason);
  return line;
}

// The scan's name with another extension, as the save dialog's suggestion.
std::string Suggestion(const std::string& scanFile, const char* extension) {
  std::filesystem::path path(scanFile);
  path.replace_extension(extension);
  return path.string();
}

// Written whole to a temporary file and renamed into place: a full disk
// never leaves half a file under the name chosen.
void WriteLines(const std::string& fileName, const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + '\n';
  WriteBytesAtomically(fileName, std::vector<uint8_t>(all.begin(), all.end()));
}

}  // namespace

void TForm1::SetUpKeeping() {
  ReadAll1.SetOnClick([this] { ReadAll1Click(); });
  SaveText1.SetOnClick([this] { SaveText1Click(); });
  SaveJson1.SetOnClick([this] { SaveJson1Click(); });
  Copy1.SetOnClick([this] { Copy1Click(); });
  Copy1.SetShortcuts({"Ctrl+C"});
  Form1.CardList().SetOnLineChosen([this](int32_t index) { CardLineChosen(index); });
}

void TForm1::ForgetKeptCards() {
  KeptCards.clear();
  SelectedText.reset();
  Form1.CardList().SetLines({});
  Form1.CardList().SetVisible(false);
  UpdateKeepCommands();
}

void TForm1::UpdateKeepCommands() {
  SaveText1.SetEnabled(!KeptCards.empty());
  SaveJson1.SetEnabled(!KeptCards.empty());
  Copy1.SetEnabled(SelectedText.has_value());
}

void TForm1::ReadAll1Click() {
  RunCommand([this] {
    if (!ReadAll1.Enabled()) return;
    SelectArmed = false;
    Image1.SetCursor(ui::ImageCursor::Default);
    std::shared_ptr<ReadingChain> chain = chain_;
    auto kept = std::make_shared<std::vector<KeptCard>>();
    auto failed = std::make_shared<std::optional<CardReading>>();  // the code table's trouble
    chain->picture.Attach(nullptr);
    StartWork(
        /*cancellable=*/false,
        [chain, kept, failed] {
          ReadingPipeline& pipeline = chain->pipeline;
          for (int32_t p = 1; p <= pipeline.store.PieceCount(); ++p) {
            if (!pipeline.IsAcceptedCard(p)) continue;
            KeptCard card{pipeline.ReadCard(p), {}, {}, {}, {}};
            if (card.reading.outcome == CardReading::Outcome::CodeTableFailed) {
              *failed = card.reading;
              return;
            }
            card.gridOrigin = pipeline.GridOrigin;
            card.columnStep = pipeline.ColumnStep;
            card.rowStep = pipeline.RowStep;
            card.doubtMarks = pipeline.DoubtMarks;
            kept->push_back(std::move(card));
          }
        },
        [this, chain, kept, failed](const WorkEnd& end) {
          chain->picture.Flush(*this);
          if (end.failed) return;
          if (*failed) {
            ReportReading(**failed);
            return;
          }
          ListKeptCards(std::move(*kept));
        });
  });
}

void TForm1::ListKeptCards(std::vector<KeptCard> kept) {
  KeptCards = std::move(kept);
  std::vector<std::string> lines;
  int32_t refused = 0;
  for (const KeptCard& card : KeptCards) {
    lines.push_back(CardLine(card.reading));
    if (card.reading.outcome != CardReading::Outcome::Decoded) ++refused;
  }
  Form1.CardList().SetLines(lines);
  Form1.CardList().SetVisible(true);
  Form1.CardList().SelectLine(-1);
  SelectedText.reset();
  UpdateKeepCommands();
  Report(refused == 0 ? kBlack : kRed,
         std::to_string(KeptCards.size() - static_cast<size_t>(refused)) + " cards read" +
             (refused == 0 ? "" : ", " + std::to_string(refused) + " to be scanned again"));
}

void TForm1::CardLineChosen(int32_t index) {
  RunCommand([this, index] {
    if (index < 0 || static_cast<size_t>(index) >= KeptCards.size()) return;
    const KeptCard& card = KeptCards[static_cast<size_t>(index)];
    Form1.CardList().SelectLine(index);
    if (Pipeline().GridShown) Pipeline().DrawGrid(kWhite);
    Pipeline().DrawDoubtMarks(kWhite);
    Pipeline().DoubtMarks.clear();
    Image1.ScrollTo(static_cast<int32_t>(card.reading.centroid.x),
                    static_cast<int32_t>(card.reading.centroid.y));
    if (card.reading.outcome != CardReading::Outcome::Decoded) {
      Pipeline().GridShown = false;
      SelectedText.reset();
      Report(kRed, kRescanMessage);
    } else {
      Pipeline().GridOrigin = card.gridOrigin;
      Pipeline().GridCells = card.reading.cells;  // its punched cells crossed
      Pipeline().ColumnStep = card.columnStep;
      Pipeline().RowStep = card.rowStep;
      Pipeline().GridShown = true;
      Pipeline().DrawGrid(kBlack);
      Pipeline().DoubtMarks = card.doubtMarks;
      Pipeline().DrawDoubtMarks(kDoubtColour);
      SelectedText = card.reading.text;
      ReportReading(card.reading);
    }
    UpdateKeepCommands();
  });
}

void TForm1::SaveText1Click() {
  RunCommand([this] {
    std::string name = Suggestion(ScanFileName, ".txt");
    if (!app_.Dialogs().AskSaveFileName("Save text", "Text (*.txt);;All files (*)", name)) return;
    std::vector<std::string> lines;
    for (const KeptCard& card : KeptCards)
      if (card.reading.outcome == CardReading::Outcome::Decoded) lines.push_back(card.reading.text);
    WriteLines(name, lines);
    Report(kBlack, std::to_string(lines.size()) + " cards saved in " + name);
  });
}

void TForm1::SaveJson1Click() {
  RunCommand([this] {
    std::string name = Suggestion(ScanFileName, ".json");
    if (!app_.Dialogs().AskSaveFileName("Save JSON", "JSON lines (*.json);;All files (*)", name))
      return;
    const ScanImport* import = OpenedImport ? &*OpenedImport : nullptr;
    // The picture's digest as the command-line reader gives it (--resume).
    const std::optional<std::string> sha256 = RegularFileSha256(ScanFileName);
    std::vector<std::string> lines;
    for (const KeptCard& card : KeptCards) {
      KeptCard inFile = card;
      // Centroids in the file's own pixels, as the command-line reader gives them.
      if (import != nullptr && import->mirrored)
        inFile.reading.centroid.x = Pipeline().scan.ScanWidth - inFile.reading.centroid.x;
      nlohmann::json j = CardJson(ScanFileName, inFile.reading, import);
      j["picture_sha256"] = sha256 ? nlohmann::json(*sha256) : nlohmann::json(nullptr);
      lines.push_back(DumpJson(j));
    }
    WriteLines(name, lines);
    Report(kBlack, std::to_string(lines.size()) + " cards saved in " + name);
  });
}

void TForm1::Copy1Click() {
  RunCommand([this] {
    if (SelectedText) app_.SetClipboardText(*SelectedText);
  });
}

}  // namespace tessaro
