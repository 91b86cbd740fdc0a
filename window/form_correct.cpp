// Correcting the cards read: a column cursor on the card chosen in the list
// (Correct menu: Right, Left, Home, End, Ctrl+G and a column number, F3 to
// the next doubtful column, on through the following cards), a typed
// character sets the cursor's column (its punches through the code table)
// and moves on, Delete blanks it, Ctrl+Z and Ctrl+Y undo and redo; in the
// punch view (Ctrl+P) a row's key punches or clears one cell instead. The
// status line shows the cursor: the card, the column, its character, and
// what was read when corrected. A corrected column is no longer doubtful.
// Saving the cards (Save text, Save JSON, Save) also writes the corrections
// beside the picture; Read all lays them over the cards again.
#include <algorithm>
#include <cstring>
#include <map>

#include "reading/apply_corrections.h"
#include "reading/code_table.h"
#include "window/form.h"

namespace tessaro {

namespace {

constexpr const char* kBlankPunches = "            ";

// The entry of the character in the table (1..62), or 0.
size_t EntryOf(const CodeTableEntries& table, char character) {
  for (size_t e = 1; e < table.size(); ++e)
    if (!table[e].empty() && table[e][0] == character) return e;
  return 0;
}

bool Contains(const std::vector<int32_t>& columns, int32_t column) {
  return std::find(columns.begin(), columns.end(), column) != columns.end();
}

// The rows of the marks (rows 12, 11, 0, 1, ..., 9) and the key of each.
constexpr const char* kRowNames[12] = {"12", "11", "0", "1", "2", "3",
                                       "4",  "5",  "6", "7", "8", "9"};
constexpr const char* kRowKeys = "&-0123456789";

std::string PunchedRows(const std::string& marks) {
  std::string rows;
  for (size_t row = 0; row < marks.size() && row < 12; ++row)
    if (marks[row] == 'O') rows += std::string(" ") + kRowNames[row];
  return rows.empty() ? " none" : rows;
}

// The character of the table that has these punches; "?" when none has,
// " " for no punch.
std::string CharacterOf(const CodeTableEntries& table, const std::string& marks) {
  if (marks == kBlankPunches) return " ";
  for (size_t e = 1; e < table.size(); ++e)
    if (table[e].size() >= 13 && table[e].substr(1, 12) == marks) return table[e].substr(0, 1);
  return "?";
}

}  // namespace

void TForm1::SetUpCorrecting() {
  NextColumn1.SetShortcuts({"Right"});
  PreviousColumn1.SetShortcuts({"Left"});
  FirstColumn1.SetShortcuts({"Home"});
  LastColumn1.SetShortcuts({"End"});
  GoToColumn1.SetShortcuts({"Ctrl+G"});
  NextDoubtful1.SetShortcuts({"F3"});
  BlankColumn1.SetShortcuts({"Del"});
  PunchView1.SetShortcuts({"Ctrl+P"});
  PunchView1.SetOnClick([this] { PunchView1Click(); });
  Undo1.SetShortcuts({"Ctrl+Z"});
  Redo1.SetShortcuts({"Ctrl+Y"});
  NextColumn1.SetOnClick([this] { RunCommand([this] { MoveCursor(cursorColumn_ + 1); }); });
  PreviousColumn1.SetOnClick([this] { RunCommand([this] { MoveCursor(cursorColumn_ - 1); }); });
  FirstColumn1.SetOnClick([this] { RunCommand([this] { MoveCursor(1); }); });
  LastColumn1.SetOnClick([this] { RunCommand([this] { MoveCursor(kTextColumns); }); });
  GoToColumn1.SetOnClick([this] { GoToColumn1Click(); });
  NextDoubtful1.SetOnClick([this] { NextDoubtful1Click(); });
  BlankColumn1.SetOnClick([this] { RunCommand([this] { SetCursorColumn(' '); }); });
  Undo1.SetOnClick([this] { Undo1Click(); });
  Redo1.SetOnClick([this] { Redo1Click(); });
  Form1.SetOnTyped([this](const std::string& text) { return Typed(text); });
  UpdateCorrectCommands();
}

void TForm1::UpdateCorrectCommands() {
  const bool decoded = chosenCard_ >= 0 && static_cast<size_t>(chosenCard_) < KeptCards.size() &&
                       KeptCards[static_cast<size_t>(chosenCard_)].reading.outcome ==
                           CardReading::Outcome::Decoded;
  for (ui::MenuItem* item : {&NextColumn1, &PreviousColumn1, &FirstColumn1, &LastColumn1,
                             &GoToColumn1, &BlankColumn1, &PunchView1})
    item->SetEnabled(decoded);
  NextDoubtful1.SetEnabled(!KeptCards.empty());
  Undo1.SetEnabled(!undo_.empty());
  Redo1.SetEnabled(!redo_.empty());
}

void TForm1::ShowCursor() {
  if (chosenCard_ < 0) return;
  const CardReading& r = KeptCards[static_cast<size_t>(chosenCard_)].reading;
  const CardEdits& edits = edits_[static_cast<size_t>(chosenCard_)];
  const auto index = static_cast<size_t>(cursorColumn_ - 1);
  std::string text = "Card " + std::to_string(chosenCard_ + 1) + ", column " +
                     std::to_string(cursorColumn_) + ": \"" + r.text.substr(index, 1) + "\"";
  const auto corrected =
      std::find_if(edits.corrections.begin(), edits.corrections.end(),
                   [&](const ColumnCorrection& c) { return c.column == cursorColumn_; });
  const bool doubtful = Contains(r.doubtfulColumns, cursorColumn_);
  if (corrected != edits.corrections.end())
    text += " corrected, read \"" + edits.asRead.text.substr(index, 1) + "\"";
  else if (doubtful)
    text += " doubtful";
  if (punchView_ && index < r.punched.size()) text += ", punches" + PunchedRows(r.punched[index]);
  Report(doubtful ? kRed : kBlack, text);
}

void TForm1::MoveCursor(int32_t column) {
  if (chosenCard_ < 0) return;
  const CardReading& r = KeptCards[static_cast<size_t>(chosenCard_)].reading;
  if (r.outcome != CardReading::Outcome::Decoded) return;
  cursorColumn_ = std::clamp(column, 1, static_cast<int32_t>(r.text.size()));
  goTo_.reset();
  ShowCursor();
}

void TForm1::GoToColumn1Click() {
  RunCommand([this] {
    if (chosenCard_ < 0) return;
    goTo_ = std::string();
    Report(kBlack, "Go to column: ");
  });
}

bool TForm1::Typed(const std::string& text) {
  if (running_ || chosenCard_ < 0) return false;
  if (punchView_ && !goTo_) {
    const char* key = text.size() == 1 ? std::strchr(kRowKeys, text[0]) : nullptr;
    if (key == nullptr || text[0] == '\0') return false;
    RunCommand([this, row = static_cast<size_t>(key - kRowKeys)] { TogglePunch(row); });
    return true;
  }
  if (goTo_) {
    RunCommand([this, text] {
      if (text == "\r") {
        const std::string number = *goTo_;
        goTo_.reset();
        if (!number.empty()) MoveCursor(std::stoi(number));
        ShowCursor();
      } else if (text.size() == 1 && text[0] >= '0' && text[0] <= '9' && goTo_->size() < 2) {
        *goTo_ += text;
        Report(kBlack, "Go to column: " + *goTo_);
      }
    });
    return true;
  }
  if (text == "\r" || text.size() != 1) return false;
  RunCommand([this, text] { SetCursorColumn(text[0]); });
  return true;
}

void TForm1::SetCursorColumn(char character) {
  if (chosenCard_ < 0) return;
  const auto card = static_cast<size_t>(chosenCard_);
  if (KeptCards[card].reading.outcome != CardReading::Outcome::Decoded) return;
  // A letter typed in lower case means the card's capital.
  if (character >= 'a' && character <= 'z') character = static_cast<char>(character - 'a' + 'A');
  ColumnCorrection to;
  to.corrected = std::string(1, character);
  if (character == ' ') {
    to.punches = kBlankPunches;
  } else {
    const CodeTableFile table = ReadCodeTableFile(kDefaultCodeTableName);
    const size_t entry = table.load ? EntryOf(table.entries, character) : 0;
    if (entry == 0) {
      Report(kRed, std::string("\"") + character + "\" is not in the code table");
      return;
    }
    to.punches = table.entries[entry].substr(1, 12);
  }
  CorrectCursorColumn(std::move(to));
  MoveCursor(cursorColumn_ + 1);
}

void TForm1::CorrectCursorColumn(ColumnCorrection to) {
  const auto card = static_cast<size_t>(chosenCard_);
  const CardEdits& edits = edits_[card];
  const auto index = static_cast<size_t>(cursorColumn_ - 1);
  to.column = cursorColumn_;
  to.read = edits.asRead.text.substr(index, 1);
  // Set back to what was read: no correction is left.
  const bool asRead = to.corrected == to.read && index < edits.asRead.punched.size() &&
                      to.punches == edits.asRead.punched[index];
  ApplyCorrection(card, cursorColumn_, asRead ? std::nullopt : std::optional(to));
  redo_.clear();
  UpdateCorrectCommands();
}

void TForm1::PunchView1Click() {
  RunCommand([this] {
    punchView_ = !punchView_;
    goTo_.reset();
    ShowCursor();
  });
}

void TForm1::TogglePunch(size_t row) {
  if (chosenCard_ < 0) return;
  const CardReading& r = KeptCards[static_cast<size_t>(chosenCard_)].reading;
  const auto index = static_cast<size_t>(cursorColumn_ - 1);
  if (r.outcome != CardReading::Outcome::Decoded || index >= r.punched.size()) return;
  ColumnCorrection to;
  to.punches = r.punched[index];
  to.punches.resize(12, ' ');
  to.punches[row] = to.punches[row] == 'O' ? ' ' : 'O';
  const CodeTableFile table = ReadCodeTableFile(kDefaultCodeTableName);
  to.corrected = table.load ? CharacterOf(table.entries, to.punches) : "?";
  CorrectCursorColumn(std::move(to));
  ShowCursor();
}

void TForm1::ApplyCorrection(size_t card, int32_t column,
                             const std::optional<ColumnCorrection>& to) {
  std::vector<ColumnCorrection>& list = edits_[card].corrections;
  const auto at = std::find_if(list.begin(), list.end(),
                               [&](const ColumnCorrection& c) { return c.column == column; });
  std::optional<ColumnCorrection> before;
  if (at != list.end()) {
    before = *at;
    list.erase(at);
  }
  if (to) {
    list.push_back(*to);
    std::sort(list.begin(), list.end(), [](const ColumnCorrection& a, const ColumnCorrection& b) {
      return a.column < b.column;
    });
  }
  undo_.push_back({card, column, before, to});
  correctionsChanged_ = true;
  if (FolderDeck()) changedPicture_[static_cast<size_t>(keptPicture_[card])] = true;
  Relist(card);
  SelectedText = KeptCards[card].reading.text;
  // The card on the picture shows its new character, and a corrected
  // column loses its doubt frame at once.
  if (static_cast<int32_t>(card) == chosenCard_ && shown_) {
    std::vector<int32_t> corrected;
    for (const ColumnCorrection& c : list) corrected.push_back(c.column);
    ShowCard(KeptCards[card], std::move(corrected));
  }
}

void TForm1::Undo1Click() {
  RunCommand([this] {
    if (undo_.empty()) return;
    const Step step = undo_.back();
    undo_.pop_back();
    ApplyCorrection(step.card, step.column, step.before);
    undo_.pop_back();  // the undoing is no step of its own
    redo_.push_back(step);
    ShowKeptCard(static_cast<int32_t>(step.card));
    MoveCursor(step.column);
    UpdateCorrectCommands();
  });
}

void TForm1::Redo1Click() {
  RunCommand([this] {
    if (redo_.empty()) return;
    const Step step = redo_.back();
    redo_.pop_back();
    ApplyCorrection(step.card, step.column, step.after);
    ShowKeptCard(static_cast<int32_t>(step.card));
    MoveCursor(step.column);
    UpdateCorrectCommands();
  });
}

void TForm1::NextDoubtful1Click() {
  RunCommand([this] {
    // From the column after the cursor on the chosen card, then card by card.
    const size_t first = chosenCard_ < 0 ? 0 : static_cast<size_t>(chosenCard_);
    int32_t after = chosenCard_ < 0 ? 0 : cursorColumn_;
    for (size_t card = first; card < KeptCards.size(); ++card, after = 0) {
      const CardReading& r = KeptCards[card].reading;
      if (r.outcome != CardReading::Outcome::Decoded) continue;
      for (int32_t column : r.doubtfulColumns) {
        if (column <= after) continue;
        if (static_cast<int32_t>(card) != chosenCard_) ShowKeptCard(static_cast<int32_t>(card));
        MoveCursor(column);
        return;
      }
    }
    Report(kBlack, "No doubtful column after this one");
  });
}

std::optional<std::string> TForm1::LoadSavedCorrections() {
  // Each picture's file is read once; a damaged one leaves its cards as read.
  std::map<std::string, std::optional<PictureCorrections>> saved;
  std::optional<std::string> damaged;
  for (size_t i = 0; i < KeptCards.size(); ++i) {
    const std::string& picture = CardPicture(i);
    if (!saved.contains(picture)) {
      try {
        saved[picture] = LoadCorrections(CorrectionsFileFor(picture));
      } catch (const CorrectionsError& e) {
        saved[picture] = std::nullopt;
        if (!damaged) damaged = e.what();
      }
    }
    if (!saved[picture] || KeptCards[i].reading.outcome != CardReading::Outcome::Decoded) continue;
    const CardCorrections* c = saved[picture]->Find(CardPage(i), KeptCards[i].reading.centroid);
    if (c == nullptr) continue;
    edits_[i].corrections = c->columns;
    Relist(i);
  }
  return damaged;
}

void TForm1::SaveCorrectionsFile() {
  if (!correctionsChanged_) return;
  // One file beside each picture whose corrections changed (a folder's deck
  // has several pictures); a damaged file is never replaced unasked.
  std::map<std::string, PictureCorrections> all;
  for (size_t i = 0; i < KeptCards.size(); ++i) {
    if (FolderDeck() && !changedPicture_[static_cast<size_t>(keptPicture_[i])]) continue;
    PictureCorrections& picture = all[CardPicture(i)];
    if (edits_[i].corrections.empty()) continue;
    CardCorrections c;
    c.page = CardPage(i);
    c.card = KeptCards[i].reading.card;
    c.centroid = KeptCards[i].reading.centroid;
    c.columns = edits_[i].corrections;
    picture.cards.push_back(std::move(c));
  }
  if (!FolderDeck()) all.try_emplace(ScanFileName);
  for (const auto& [picture, corrections] : all)
    SaveCorrections(CorrectionsFileFor(picture), corrections);
  correctionsChanged_ = false;
  changedPicture_.assign(changedPicture_.size(), false);
}

}  // namespace tessaro
