// The main window's logic: its components, its interaction state and the
// handlers of its commands (Open, Exit, Process, Select and the click on the
// image), over the window layer of platform/ui.h and the reading service
// (reading/read_scan.h).
//
// Every handler frames its work with SetBusy/SetReady and restores the window
// on every path, also after an error, which is then shown in a message box.
// Open reads the picture once, off the window's thread (ui::Worker), as
// tessaro-read reads it: decoded, imported, its side chosen, traced, its
// cards identified and read. The window repaints and shows its busy
// indicator meanwhile, and Esc cancels the read (the window stays as it was
// before Open). Process, Select's click and Read all cards then show what
// that read found; only a card the read does not hold (after a code table
// failure) is read anew, off the window's thread too. While a command runs,
// every other command and click is refused, not queued; closing the window
// cancels the work and waits for it.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/runlog.h"
#include "image/vector_drawing.h"
#include "reading/corrections.h"
#include "reading/messages.h"
#include "reading/pipeline.h"
#include "reading/read_scan.h"
#include "reading/scan_source.h"
#include "window/picture_frame.h"
#include "window/ui.h"
#include "words/trace_words.h"

namespace tessaro {

inline constexpr const char* kGreeting = "Content of IBM PunchCards";
inline constexpr const char* kRunLogName = "Rovodira.log";
inline constexpr Colour kGreetingBlue = kBlue;
// The window's design place, kept on a screen not much larger.
inline constexpr ui::Bounds kFormBounds{261, 117, 700, 505};
// Keys of what the window keeps between runs (ui::SettingsStore).
inline constexpr const char* kRecentFilesKey = "recent/files";
inline constexpr const char* kRecentFoldersKey = "recent/folders";
inline constexpr const char* kOpenFolderKey = "open/folder";
inline constexpr const char* kLayoutKey = "window/layout";

class TForm1 final {
 public:
  TForm1(ui::Application& app, ui::MainWindow& window, ConsoleSink& console,
         RunLog::Clock clock = &RunLog::LocalTimeOfDayMs);
  ~TForm1();

  // Components.
  ui::MainWindow& Form1;
  ui::ImageView& Image1;
  ui::StatusField& Edit1;
  ui::Menu& File1;
  ui::MenuItem& Open1;
  // A folder of pictures (window/form_folder.cpp).
  ui::MenuItem& OpenFolder1;
  // Recent files and folders (window/form_recent.cpp), kept between runs.
  ui::Menu& RecentFiles1;
  ui::Menu& RecentFolders1;
  std::vector<ui::MenuItem*> RecentFileItems, RecentFolderItems;
  ui::MenuItem& NextPicture1;      // Page Down
  ui::MenuItem& PreviousPicture1;  // Page Up
  ui::MenuItem& Save1;  // Ctrl+S (window/form_desk.cpp)
  ui::MenuItem& SaveText1;
  ui::MenuItem& SaveJson1;
  ui::MenuItem& Exit1;
  ui::Menu& Exit2;  // the "&Edit" menu
  ui::MenuItem& Process1;
  ui::MenuItem& Select1;
  ui::MenuItem& ReadAll1;
  ui::MenuItem& ReadFolder1;  // Read all pictures of the folder open
  ui::MenuItem& Copy1;
  ui::MenuItem& CopyAll1;
  ui::MenuItem& Undo1;  // Ctrl+Z, a correction (window/form_correct.cpp)
  ui::MenuItem& Redo1;  // Ctrl+Y
  ui::Menu& View1;
  ui::MenuItem& FitToWindow1;
  ui::MenuItem& ActualSize1;
  ui::MenuItem& ZoomIn1;
  ui::MenuItem& ZoomOut1;
  // Ctrl+B: the two-colour scan the reader traced instead of the picture as
  // the file shows it, and back (window/form_view.cpp).
  ui::MenuItem& ScanView1;
  // The Correct menu (window/form_correct.cpp): a column cursor on the card
  // chosen in the list.
  ui::Menu& Correct1;
  ui::MenuItem& NextColumn1;      // Right
  ui::MenuItem& PreviousColumn1;  // Left
  ui::MenuItem& FirstColumn1;     // Home
  ui::MenuItem& LastColumn1;      // End
  ui::MenuItem& GoToColumn1;      // Ctrl+G, then the column's number and Enter
  ui::MenuItem& NextDoubtful1;    // F3
  ui::MenuItem& BlankColumn1;     // Delete
  // Ctrl+P: the cursor's column shown as its punches; a row's key (0-9,
  // '-' for row 11, '&' for row 12) punches or clears that cell, also into
  // patterns no character has.
  ui::MenuItem& PunchView1;
  // The Help menu (window/form_desk.cpp).
  ui::Menu& Help1;
  ui::MenuItem& HelpText1;
  ui::MenuItem& About1;

  // Handlers.
  void Starten();
  void Stoppen();
  void Open1Click();
  void FileDropped(const std::string& fileName);  // opens it as Open would
  void Exit1Click();
  void Process1Click();
  void Select1Click();
  void Kiezen(ui::MouseButton Button, int32_t X, int32_t Y);
  // Keeping what was read (window/form_keep.cpp).
  void ReadAll1Click();
  void SaveText1Click();
  void SaveJson1Click();
  void Copy1Click();
  void CopyAll1Click();
  void CardLineChosen(int32_t index);
  // Folders (window/form_folder.cpp): Open folder lists its pictures as
  // tessaro-read does (reading/scan_list.h) and opens the first; Page Down and
  // Page Up open the next and previous one. Read all pictures reads them all
  // off the window's thread, one at a time (Esc keeps the pictures read so
  // far), and lists every card of the folder: the deck that Save text, Save
  // JSON and Copy all then write, with each picture's corrections.
  void OpenFolder1Click();
  void NextPicture1Click();
  void PreviousPicture1Click();
  void ReadFolder1Click();
  // The folder open and its pictures (empty when none is open), the one shown.
  const std::vector<std::string>& FolderPictures() const;
  int32_t FolderPicture() const { return folder_ ? folder_->current : -1; }
  // The picture each kept card is on (the picture open, or one of the folder's).
  const std::string& CardPicture(size_t card) const;
  // View (window/form_view.cpp).
  void FitToWindow1Click();
  void ActualSize1Click();
  void ZoomIn1Click();
  void ZoomOut1Click();
  void WheelZoom(int32_t steps);
  void ScanView1Click();
  // Recent (window/form_recent.cpp): the files opened last (by Open, a drop
  // or this list) and the folders, newest first, at most kRecentCount each;
  // choosing one opens it again. Open's dialog starts in the folder of the
  // file it opened last, also in the next run.
  static constexpr size_t kRecentCount = 8;
  void OpenRecentFile(size_t index);
  void OpenRecentFolder(size_t index);
  std::vector<std::string> RecentFiles() const;
  std::vector<std::string> RecentFolders() const;
  // What the image control shows: nothing, the two-colour scan read (or the
  // result drawing, both in the pixels of the picture read), or the picture
  // as the file shows it (its own pixels; the marks are mapped into them).
  enum class Shown { None, Scan, Drawing, File };
  Shown ShownPicture() const { return shownPicture_; }
  bool ScanView() const { return scanView_; }
  // The one picture decoded for showing (nullptr when none): the file's own
  // pixels, in colour.
  const std::shared_ptr<const Raster>& FilePicture() const { return filePicture_; }
  // Desktop conventions (window/form_desk.cpp): Save writes the cards where
  // and as they were saved last (text or JSON), else asks as Save text does;
  // Help shows a short help, About the program's version.
  void Save1Click();
  // Correcting (window/form_correct.cpp). Typed text sets the cursor's column
  // to that character (its punches through the code table) and moves on;
  // after Go to column, digits and Enter choose the column. Every correction
  // can be undone and redone; the corrections are saved beside the picture
  // (reading/corrections.h) with the cards and laid over them when read again.
  bool Typed(const std::string& text);
  void MoveCursor(int32_t column);
  void NextDoubtful1Click();
  void GoToColumn1Click();
  void SetCursorColumn(char character);
  void PunchView1Click();
  bool PunchView() const { return punchView_; }
  // Punches or clears a cell of the cursor's column (marks index 0..11 for
  // the rows 12, 11, 0, 1, ..., 9).
  void TogglePunch(size_t row);
  void Undo1Click();
  void Redo1Click();
  // The column cursor: the card chosen in the list (-1: none) and its column.
  int32_t ChosenCard() const { return chosenCard_; }
  int32_t CursorColumn() const { return cursorColumn_; }
  // What was read of each kept card and its corrections, in list order.
  struct CardEdits {
    CardReading asRead;
    std::vector<ColumnCorrection> corrections;  // ascending column
  };
  const std::vector<CardEdits>& Edits() const { return edits_; }
  void HelpText1Click();
  void About1Click();
  // Esc: cancels a running read; nothing otherwise.
  void CancelWork();

  void SetBusy();
  void SetReady();

  // The status line: a text in a font colour.
  void Report(Colour colour, const std::string& text);
  // What a card's reading came to, in the status line: the text in black
  // (red when a column is unknown), the refusal or the code table's trouble
  // in red; nothing for a piece that is no card.
  void ReportReading(const CardReading& reading);

  // Interaction state.
  std::string ScanFileName;
  // What the import did to the scan that is open; nullopt for a two-colour
  // BMP read as it is.
  std::optional<ScanImport> OpenedImport;
  bool SelectArmed = false;
  bool FirstSelect = true;
  bool CommandRunning() const { return running_; }
  // Work running off the window's thread (a part of the command running).
  bool WorkRunning() const { return working_; }
  // Called on the worker's thread at every step of the work (the trace's
  // rows and segments, the identification's candidates); for observers.
  void SetWorkStep(std::function<void()> step) { workStep_ = std::move(step); }

  // The cards listed by Read all cards, in piece order.
  std::vector<ScanCard> KeptCards;
  // The result drawing of the last Process, without grid dots.
  VectorDrawing ResultDrawing;
  // The text Copy copies: the card read last or chosen in the list.
  std::optional<std::string> SelectedText;

  // What Open's read found on the picture open (the first page of a
  // multi-page picture); nullptr when none is open.
  const ScanPage* OpenPage() const { return read_ ? &read_->pages.front() : nullptr; }
  // The card whose grid is shown on the picture, if any.
  const std::optional<ScanCard>& ShownCard() const { return shown_; }


 private:
  // Runs one command: refuses it while another runs, restores the window
  // (ready, normal cursor) on every path and shows an error's text in a box.
  void RunCommand(const std::function<void()>& body);
  // Inside a command: runs work off the window's thread and then done on
  // it; the command lasts until done has run. done learns whether the work
  // was cancelled or failed (the failure's text is then shown in a box).
  struct WorkEnd {
    bool cancelled = false;
    bool failed = false;
  };
  void StartWork(bool cancellable, std::function<void()> work,
                 std::function<void(const WorkEnd&)> done);
  void EndCommand(const std::optional<std::string>& error);
  // The step the reads call: ends a cancelled read, tells observers.
  ReadStep WorkStep();
  // How the window reads: as tessaro-read, keeping the scan and outlines.
  ScanReadOptions WindowReadOptions() const;
  // Open's end: the scan read is shown, or the reason it was not; the
  // picture held before is let go.
  void Opened(std::shared_ptr<const ScanResult> result);
  // The picture open shown as the view asks: the file's picture when it is
  // decoded (else the scan, and the file's decoded off the window's thread
  // when `decode` and a command frames it), the card's marks laid over it.
  void ShowOpenPicture(bool decode);
  // The file open decoded as it shows itself, off the window's thread, the
  // picture held let go first; once decoded it is shown with the card's
  // marks, fitted to the view as a new picture when `fit`, else at the zoom
  // shown.
  void DecodeFilePicture(bool fit);
  // The card shown's overlay in the pixels of the picture shown.
  void ShowMarks();
  // The map from the pixels of the picture read to those shown.
  PictureFrame ShownFrame() const;
  // Whether the file open is shown as decoded apart from its scan (an
  // imported picture: the scan is not the file).
  bool HasFilePicture() const;
  // Process's end: the outlines of the cards found, or why there are none.
  void ShowProcessed();
  // A card of the picture open: its grid and doubt frames drawn instead of
  // the last card's, its reading in the status line.
  // corrected: its columns corrected by hand (their doubt frames go).
  void ShowCard(const ScanCard& card, std::vector<int32_t> corrected = {});
  // A card the read does not hold, read anew at the point (pixels shown).
  void ReadCardAt(RealPoint point);
  // What a card reading left: its status line and the text Copy copies.
  void ShowCardRead(const CardReading& reading);
  void SetUpView();
  void SetUpKeeping();
  void SetUpDesk();
  void SetUpCorrecting();
  void SetUpFolder();
  void SetUpRecent();
  void Remember(const char* key, const std::string& path);
  void UpdateRecentMenus();
  // The design place, or on a large screen most of it, centred: room for
  // the picture beside the list of 80 characters.
  ui::Bounds DefaultBounds() const;
  // Opens the folder's pictures (Open folder after its dialog).
  void OpenFolderAt(const std::string& path);
  // Open's end for a file chosen (Open, a drop, Recent files): remembered,
  // and the folder open left.
  void OpenChosenFile(const std::string& fileName);
  // Kept card `index` chosen: its grid, its status, the list's line (no
  // command frame; CardLineChosen and the cursor's moves use it).
  void ShowKeptCard(int32_t index);
  // The card's corrections laid over what was read, its list line and,
  // when it is the chosen one, the cursor in the status line.
  void Relist(size_t index);
  void ShowCursor();
  // The corrections saved beside the picture laid over the kept cards; a
  // damaged file is said in red and the cards stay as read.
  // Returns the reason of a damaged file, if any.
  std::optional<std::string> LoadSavedCorrections();
  void SaveCorrectionsFile();
  void ApplyCorrection(size_t card, int32_t column, const std::optional<ColumnCorrection>& to);
  void UpdateCorrectCommands();
  std::vector<CardEdits> edits_;
  // A correction made or undone since the cards were read or saved: only
  // then is the corrections file written (a damaged one is never replaced
  // unasked).
  bool correctionsChanged_ = false;
  int32_t chosenCard_ = -1;
  int32_t cursorColumn_ = 1;
  std::optional<std::string> goTo_;  // the column number typed after Ctrl+G
  bool punchView_ = false;
  // Sets the cursor's column to a correction (nullopt: back to what was read).
  void CorrectCursorColumn(ColumnCorrection to);
  struct Step {
    size_t card;
    int32_t column;
    std::optional<ColumnCorrection> before, after;
  };
  std::vector<Step> undo_, redo_;
  // The caption: the program's name, and the name of the file open with the
  // zoom it is shown at ("deck.bmp (50 %) - Tessaro").
  void ShowFileInCaption();
  // What Save text and Save JSON write, to the file named.
  void WriteText(const std::string& name);
  void WriteJson(const std::string& name);
  // The file the cards were saved in last and how (Save repeats it).
  enum class SavedAs { Nothing, Text, Json };
  SavedAs savedAs_ = SavedAs::Nothing;
  std::string savedName_;
  // Lists the cards read by Read all cards; for a folder's deck, `pictures`
  // holds each card's picture in the folder; moreStatus goes after the count.
  void ListKeptCards(std::vector<ScanCard> kept, std::vector<int32_t> pictures = {},
                     const std::string& moreStatus = "");
  std::string ListLine(size_t card) const;
  // The folder open: its path, its pictures, the one shown; after Read all
  // pictures each picture's read (nullptr: not read).
  struct Folder {
    std::string path;
    std::vector<std::string> pictures;
    int32_t current = 0;
    std::vector<std::shared_ptr<const ScanResult>> reads;
  };
  std::optional<Folder> folder_;
  // The kept cards are the folder's deck: each card's picture in the folder.
  std::vector<int32_t> keptPicture_;
  size_t pictureWidth_ = 0;  // of the list's picture column
  std::vector<bool> changedPicture_;  // corrections made since read or saved
  bool FolderDeck() const { return !keptPicture_.empty(); }
  const ScanImport* CardImport(size_t card) const;
  int32_t CardPage(size_t card) const;  // of a multi-page picture, from 1
  // Opens picture k of the folder: shown from the deck's read, else read as
  // Open reads it.
  void GoToPicture(int32_t k);
  // A picture opened by Open or dropped: the folder is closed.
  void LeaveFolder();
  void ShowDeckPicture(int32_t k);
  void ReadFolderPicture(size_t k);
  void ListFolderDeck(size_t read, bool cancelled);
  void UpdateFolderCommands();
  // The save dialog's suggestion: beside the picture, or the folder's name.
  std::string SaveSuggestion(const char* extension) const;
  // Drops the cards kept and the selection (a new scan or a new Process).
  void ForgetKeptCards();
  // Save and Copy enabled when there is something to save or copy.
  void UpdateKeepCommands();
  // Open's work on `file` (also for a dropped file): the read off the
  // window's thread. `file` becomes ScanFileName; where the Open ends with
  // the picture held before still held (cancelled, failed, no such file, no
  // proper name), the name of that picture comes back, so that what is saved
  // or corrected is never put beside a file that was not read.
  // `landed` runs when the read ended (not cancelled, not failed), before
  // the picture is shown.
  void OpenScanFile(const std::string& file, std::function<void(const ScanResult&)> landed = {});
  // A picture newly shown: fitted when larger than the view, else at 100 %.
  void ZoomForNewPicture();
  // The image control's zoom, shown in the caption.
  void SetViewZoom(double zoom);

  ui::Application& app_;
  ConsoleSink& console_;
  RunLog log_;
  ConsoleTrace trace_;  // the read's events as lines on console_ and in log_
  // Open's read of the picture open; nullptr when none is open, or the last
  // Open refused its picture (Process then says so).
  std::shared_ptr<const ScanResult> read_;
  bool processed_ = false;  // Process has shown the read's outlines
  std::optional<ScanCard> shown_;
  std::vector<int32_t> shownCorrected_;
  Shown shownPicture_ = Shown::None;
  bool scanView_ = false;
  std::shared_ptr<const Raster> filePicture_;
  std::string filePictureName_;  // the file filePicture_ shows
  int colourIndex_ = 0;  // the colour cycle goes on from the last drawing
  bool running_ = false;
  bool working_ = false;
  bool cancellable_ = false;
  bool stopped_ = false;
  std::atomic<bool> cancel_{false};
  std::function<void()> workStep_;
  // Last: destroyed first, it waits for work that uses the members above.
  std::unique_ptr<ui::Worker> worker_;
};

}  // namespace tessaro
