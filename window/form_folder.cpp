// A folder of pictures: File > Open folder lists the pictures in it as
// tessaro-read lists a folder (told by their first bytes, in the sorted order
// of their names; reading/scan_list.h) and opens the first; Page Down and
// Page Up open the next and the previous one. Edit > Read all pictures reads
// every picture off the window's thread, one after the other, with the
// number of the picture in the status line; Esc stops it and lists the cards
// of the pictures read so far. The list then holds the folder's deck: every
// card in the order of the pictures and their pieces, with its picture's
// name; choosing a card shows its picture, and Save text, Save JSON, Save
// and Copy all write the whole deck, each picture's corrections beside it.
#include <filesystem>
#include <system_error>

#include "reading/json_text.h"
#include "reading/scan_list.h"
#include "window/form.h"

namespace tessaro {

namespace {

std::string NameOf(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

}  // namespace

void TForm1::SetUpFolder() {
  OpenFolder1.SetShortcuts({"Ctrl+Shift+O"});
  NextPicture1.SetShortcuts({"PgDown"});
  PreviousPicture1.SetShortcuts({"PgUp"});
  OpenFolder1.SetOnClick([this] { OpenFolder1Click(); });
  NextPicture1.SetOnClick([this] { NextPicture1Click(); });
  PreviousPicture1.SetOnClick([this] { PreviousPicture1Click(); });
  ReadFolder1.SetOnClick([this] { ReadFolder1Click(); });
  UpdateFolderCommands();
}

void TForm1::UpdateFolderCommands() {
  NextPicture1.SetEnabled(folder_.has_value());
  PreviousPicture1.SetEnabled(folder_.has_value());
  ReadFolder1.SetEnabled(folder_.has_value());
}

const std::vector<std::string>& TForm1::FolderPictures() const {
  static const std::vector<std::string> kNone;
  return folder_ ? folder_->pictures : kNone;
}

const std::string& TForm1::CardPicture(size_t card) const {
  if (!FolderDeck()) return ScanFileName;
  return folder_->pictures[static_cast<size_t>(keptPicture_[card])];
}

const ScanImport* TForm1::CardImport(size_t card) const {
  const std::optional<ScanImport>& import =
      FolderDeck() ? folder_->reads[static_cast<size_t>(keptPicture_[card])]->pages.front().import
                   : OpenedImport;
  return import ? &*import : nullptr;
}

int32_t TForm1::CardPage(size_t card) const {
  const ScanImport* import = CardImport(card);
  return import && import->converted ? import->report.page : 1;
}

std::string TForm1::SaveSuggestion(const char* extension) const {
  std::filesystem::path path(FolderDeck() ? folder_->path : ScanFileName);
  if (FolderDeck()) {
    // The folder's own name beside it: "scans/" gives "scans.txt".
    if (!path.has_filename()) path = path.parent_path();
    return path.string() + extension;
  }
  path.replace_extension(extension);
  return path.string();
}

void TForm1::LeaveFolder() {
  if (!folder_) return;
  ForgetKeptCards();
  folder_.reset();
  UpdateFolderCommands();
}

void TForm1::OpenFolder1Click() {
  RunCommand([this] {
    std::string path = folder_ ? folder_->path
                               : app_.Settings().Value(kOpenFolderKey).value_or(std::string());
    if (!app_.Dialogs().AskFolder("Open folder", path)) return;  // nothing changes
    OpenFolderAt(path);
  });
}

void TForm1::OpenFolderAt(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_directory(path, error)) {
    Report(kRed, ShownName(path) + ": not a folder");
    return;
  }
  ScanList list = ListScans({path}, /*recursive=*/false);
  if (list.files.empty()) {
    Report(kRed, list.problems.empty() ? ShownName(path) + ": no picture in this folder"
                                       : list.problems.front());
    return;
  }
  Folder folder;
  folder.path = path;
  folder.pictures = std::move(list.files);
  const std::string first = folder.pictures.front();
  OpenScanFile(first, [this, folder = std::move(folder)](const ScanResult&) {
    // Whatever the first picture is, the folder is open: Page Down goes on.
    ForgetKeptCards();
    folder_ = folder;
    UpdateFolderCommands();
    Remember(kRecentFoldersKey, folder_->path);
  });
}

void TForm1::NextPicture1Click() {
  RunCommand([this] {
    if (folder_) GoToPicture(folder_->current + 1);
  });
}

void TForm1::PreviousPicture1Click() {
  RunCommand([this] {
    if (folder_) GoToPicture(folder_->current - 1);
  });
}

void TForm1::GoToPicture(int32_t k) {
  const int32_t step = k > folder_->current ? 1 : -1;
  if (FolderDeck()) {
    // Within the deck: the next picture read (Esc may have left some unread).
    while (k >= 0 && static_cast<size_t>(k) < folder_->pictures.size() &&
           folder_->reads[static_cast<size_t>(k)] == nullptr)
      k += step;
  }
  if (k < 0 || static_cast<size_t>(k) >= folder_->pictures.size()) {
    Report(kBlack, step > 0 ? "The last picture of the folder is open"
                            : "The first picture of the folder is open");
    return;
  }
  if (FolderDeck()) {
    ShowDeckPicture(k);
    for (size_t i = 0; i < KeptCards.size(); ++i)
      if (keptPicture_[i] == k) {
        ShowKeptCard(static_cast<int32_t>(i));
        return;
      }
    Form1.CardList().SelectLine(-1);
    chosenCard_ = -1;
    SelectedText.reset();
    UpdateKeepCommands();
    UpdateCorrectCommands();
    Report(kRed, NameOf(ScanFileName) + ": no card read on this picture");
    return;
  }
  OpenScanFile(folder_->pictures[static_cast<size_t>(k)],
               [this, k](const ScanResult&) { folder_->current = k; });
}

void TForm1::ShowDeckPicture(int32_t k) {
  folder_->current = k;
  read_ = folder_->reads[static_cast<size_t>(k)];
  const ScanPage& page = read_->pages.front();
  ScanFileName = folder_->pictures[static_cast<size_t>(k)];
  OpenedImport = page.import;
  processed_ = false;
  shown_.reset();
  ShowFileInCaption();
  if (page.scan) {
    ShowOpenPicture(/*decode=*/true);
    ZoomForNewPicture();
  }
}

void TForm1::ReadFolder1Click() {
  RunCommand([this] {
    if (!folder_) return;
    SelectArmed = false;
    Image1.SetCursor(ui::ImageCursor::Default);
    ForgetKeptCards();
    folder_->reads.assign(folder_->pictures.size(), nullptr);
    ReadFolderPicture(0);
  });
}

void TForm1::ReadFolderPicture(size_t k) {
  const size_t count = folder_->pictures.size();
  Report(kBlack, "Reading picture " + std::to_string(k + 1) + " of " + std::to_string(count) +
                     ": " + NameOf(folder_->pictures[k]));
  Form1.Repaint();
  ScanReadOptions options = WindowReadOptions();
  auto result = std::make_shared<ScanResult>();
  StartWork(
      /*cancellable=*/true,
      [this, file = folder_->pictures[k], options, step = WorkStep(), result] {
        *result = ReadScan(file, options, trace_, step);
      },
      [this, k, count, result](const WorkEnd& end) {
        if (end.cancelled || end.failed) {
          ListFolderDeck(k, /*cancelled=*/true);
          return;
        }
        folder_->reads[k] = result;
        if (k + 1 < count)
          ReadFolderPicture(k + 1);
        else
          ListFolderDeck(count, /*cancelled=*/false);
      });
}

void TForm1::ListFolderDeck(size_t read, bool cancelled) {
  std::vector<ScanCard> kept;
  std::vector<int32_t> pictures;
  std::vector<std::string> unread;  // pictures without a card: why
  for (size_t k = 0; k < read; ++k) {
    const ScanPage& page = folder_->reads[k]->pages.front();
    for (const ScanCard& card : page.cards) {
      // The code table failed: no card of any picture can be read.
      if (card.reading.outcome == CardReading::Outcome::CodeTableFailed) {
        folder_->reads.clear();
        ReportReading(card.reading);
        return;
      }
      kept.push_back(card);
      pictures.push_back(static_cast<int32_t>(k));
    }
    if (page.cards.empty())
      unread.push_back(NameOf(folder_->pictures[k]) + ": " +
                       (page.failure ? page.failure->message : std::string(kNoCardMessage)));
  }
  std::string more = " from " + std::to_string(read) + " of " +
                     std::to_string(folder_->pictures.size()) + " pictures";
  if (cancelled) more += ", stopped";
  if (!unread.empty())
    more += "; no card on " + std::to_string(unread.size()) + " (" + unread.front() +
            (unread.size() > 1 ? ", ..." : "") + ")";
  Process1.SetEnabled(false);
  Select1.SetEnabled(false);
  ReadAll1.SetEnabled(false);
  if (kept.empty()) {
    folder_->reads.clear();
    Report(kRed, "0 cards read" + more);
    return;
  }
  ListKeptCards(std::move(kept), std::move(pictures), more);
  // Stopped or short of cards: said in red, whatever the cards are.
  if ((cancelled || !unread.empty()) && Edit1.FontColour() != kRed) Edit1.SetFontColour(kRed);
}

}  // namespace tessaro
