#include "window/form.h"

#include <exception>
#include <new>
#include <optional>

#include "base/errors.h"
#include "shape/card_model.h"
#include "drawing/page_drawing.h"
#include "reading/card_marks.h"
#include "reading/import/opened_picture.h"
#include "window/card_overlay.h"
#include "window/open_picture.h"

namespace tessaro {

namespace {
constexpr int32_t kImageWidth = 692;
constexpr int32_t kImageHeight = 417;
}  // namespace

TForm1::TForm1(ui::Application& app, ui::MainWindow& window, ConsoleSink& console,
               RunLog::Clock clock)
    : Form1(window),
      Image1(window.Image()),
      Edit1(window.Status()),
      File1(window.AddMenu("&File")),
      Open1(File1.AddItem("&Open")),
      OpenFolder1(File1.AddItem("Open &folder")),
      RecentFiles1(File1.AddSubmenu("&Recent files")),
      RecentFolders1(File1.AddSubmenu("Recent fol&ders")),
      NextPicture1(File1.AddItem("&Next picture")),
      PreviousPicture1(File1.AddItem("&Previous picture")),
      Save1(File1.AddItem("&Save")),
      SaveText1(File1.AddItem("Save &text")),
      SaveJson1(File1.AddItem("Save &JSON")),
      Exit1(File1.AddItem("E&xit")),
      Exit2(window.AddMenu("&Edit")),
      Process1(Exit2.AddItem("&Process")),
      Select1(Exit2.AddItem("&Select")),
      ReadAll1(Exit2.AddItem("&Read all cards")),
      ReadFolder1(Exit2.AddItem("Read all p&ictures")),
      Copy1(Exit2.AddItem("&Copy")),
      CopyAll1(Exit2.AddItem("Copy &all")),
      Undo1(Exit2.AddItem("&Undo")),
      Redo1(Exit2.AddItem("Re&do")),
      View1(window.AddMenu("&View")),
      FitToWindow1(View1.AddItem("&Fit to window")),
      ActualSize1(View1.AddItem("&100 %")),
      ZoomIn1(View1.AddItem("Zoom &in")),
      ZoomOut1(View1.AddItem("Zoom &out")),
      ScanView1(View1.AddItem("Two-colour &scan")),
      Correct1(window.AddMenu("&Correct")),
      NextColumn1(Correct1.AddItem("&Next column")),
      PreviousColumn1(Correct1.AddItem("&Previous column")),
      FirstColumn1(Correct1.AddItem("&First column")),
      LastColumn1(Correct1.AddItem("&Last column")),
      GoToColumn1(Correct1.AddItem("&Go to column")),
      NextDoubtful1(Correct1.AddItem("Next &doubtful column")),
      BlankColumn1(Correct1.AddItem("&Blank column")),
      PunchView1(Correct1.AddItem("P&unch view")),
      Help1(window.AddMenu("&Help")),
      HelpText1(Help1.AddItem("&Help")),
      About1(Help1.AddItem("&About")),
      app_(app),
      console_(console),
      log_(console, std::move(clock)),
      trace_(console, log_),
      worker_(app.NewWorker()) {
  Form1.SetCaption("Tessaro");
  Form1.SetBounds(DefaultBounds());
  Image1.SetSize(kImageWidth, kImageHeight);
  Open1.SetOnClick([this] { Open1Click(); });
  Exit1.SetOnClick([this] { Exit1Click(); });
  Process1.SetOnClick([this] { Process1Click(); });
  Select1.SetOnClick([this] { Select1Click(); });
  Image1.SetOnMouseDown([this](ui::MouseButton b, int32_t x, int32_t y) { Kiezen(b, x, y); });
  Form1.SetOnCancel([this] { CancelWork(); });
  SetUpView();
  SetUpKeeping();
  SetUpDesk();
  SetUpCorrecting();
  SetUpFolder();
  SetUpRecent();
  Form1.SetOnFileDropped([this](const std::string& name) { FileDropped(name); });
  Starten();
}

TForm1::~TForm1() { Stoppen(); }

void TForm1::Starten() {
  log_.SetLogName(kRunLogName);
  read_.reset();
  processed_ = false;
  shown_.reset();
  SelectArmed = false;
  FirstSelect = true;
  Report(kGreetingBlue, kGreeting);
  Process1.SetEnabled(false);
  Select1.SetEnabled(false);
  ReadAll1.SetEnabled(false);
  ForgetKeptCards();
}

void TForm1::Stoppen() {
  if (stopped_) return;
  stopped_ = true;
  app_.Settings().SetValue(kLayoutKey, Form1.Layout());
  // Work still running stops at its next step; its end never comes.
  cancel_ = true;
  worker_.reset();
  read_.reset();
}

void TForm1::SetBusy() {
  File1.SetEnabled(false);
  Exit2.SetEnabled(false);
  Edit1.SetEnabled(false);
}

void TForm1::SetReady() {
  File1.SetEnabled(true);
  Exit2.SetEnabled(true);
  Edit1.SetEnabled(true);
}

void TForm1::Report(Colour colour, const std::string& text) {
  Edit1.SetFontColour(colour);
  Edit1.SetText(text);
}

void TForm1::ReportReading(const CardReading& reading) {
  switch (reading.outcome) {
    case CardReading::Outcome::NotACard:
      break;
    case CardReading::Outcome::Rejected:
      Report(kRed, kRescanMessage);
      break;
    case CardReading::Outcome::CodeTableFailed:
      Report(kRed, CodeTableMessage(reading.codeTable));
      break;
    case CardReading::Outcome::Decoded:
      // Doubt beyond the unknown columns: how many columns and why, in red.
      if (reading.DoubtBeyondUnknown()) {
        Report(kRed, DoubtStatusMessage(reading.doubtfulColumns.size(), reading.orientationSure,
                                        reading.touchesEdge));
        break;
      }
      // Black when every column is known, red when a "?" stands for one.
      Report(reading.unknownColumns.empty() ? kBlack : kRed, reading.text);
      break;
  }
}

namespace {

// Runs body; the text of an error it raises, if any.
std::optional<std::string> Guarded(const std::function<void()>& body) {
  try {
    body();
  } catch (const std::bad_alloc&) {
    // What the command had allocated is gone with it; the window goes on.
    return std::string(kWindowOutOfMemoryMessage);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown error";
  }
  return std::nullopt;
}

}  // namespace

ReadStep TForm1::WorkStep() {
  // Every step of the work may end it (Esc); observers see each one.
  return [this] {
    if (cancel_.load()) throw ReadError(ReadError::Kind::Cancelled, "cancelled");
    if (workStep_) workStep_();
  };
}

ScanReadOptions TForm1::WindowReadOptions() const {
  ScanReadOptions options;
  options.side = ReadSide::Auto;
  options.codeTable = kDefaultCodeTableName;
  options.outlines = true;
  options.keepScan = true;
  // A BMP of one bit per pixel is a scan or nothing: checked, never imported.
  options.importTwoColourBmp = false;
  return options;
}

void TForm1::RunCommand(const std::function<void()>& body) {
  if (running_) return;  // another command is running: refused, not queued
  running_ = true;
  SetBusy();
  const std::optional<std::string> error = Guarded(body);
  if (working_ && !error) return;  // the command ends when its work is done
  EndCommand(error);
}

void TForm1::EndCommand(const std::optional<std::string>& error) {
  Form1.SetCursor(ui::WindowCursor::Default);
  SetReady();
  running_ = false;
  if (error) app_.ShowError(*error);
}

void TForm1::StartWork(bool cancellable, std::function<void()> work,
                       std::function<void(const WorkEnd&)> done) {
  auto end = std::make_shared<WorkEnd>();
  auto error = std::make_shared<std::optional<std::string>>();
  cancel_ = false;
  cancellable_ = cancellable;
  working_ = true;
  Form1.ShowBusy(true);
  const bool started = worker_->Start(
      [work = std::move(work), end, error] {
        try {
          *error = Guarded([&] {
            try {
              work();
            } catch (const ReadError& e) {
              if (e.GetKind() != ReadError::Kind::Cancelled) throw;
              end->cancelled = true;
            }
          });
        } catch (...) {  // nothing may leave the work's thread
          *error = "Unknown error";
        }
        end->failed = error->has_value();
      },
      [this, done = std::move(done), end, error] {
        working_ = false;
        cancellable_ = false;
        Form1.ShowBusy(false);
        std::optional<std::string> failure = *error;
        const std::optional<std::string> doneError = Guarded([&] { done(*end); });
        if (!failure) failure = doneError;
        if (working_ && !failure) return;  // done went on with more work
        EndCommand(failure);
      });
  if (!started) {
    working_ = false;
    Form1.ShowBusy(false);
    throw TessaroError("The window's worker is busy");
  }
}

void TForm1::CancelWork() {
  if (working_ && cancellable_) cancel_ = true;
}

void TForm1::Open1Click() {
  RunCommand([this] {
    // Cancelled: nothing changes.
    ui::OpenPictureDialog& dialog = app_.Dialogs().OpenDialog();
    if (const std::optional<std::string> folder = app_.Settings().Value(kOpenFolderKey))
      dialog.SetFolder(*folder);
    if (!dialog.Execute()) return;
    OpenChosenFile(dialog.FileName());
  });
}

void TForm1::FileDropped(const std::string& fileName) {
  RunCommand([this, fileName] { OpenChosenFile(fileName); });
}

void TForm1::OpenChosenFile(const std::string& fileName) {
  OpenScanFile(fileName, [this](const ScanResult& r) {
    if (!r.pages.front().opened) return;
    LeaveFolder();
    Remember(kRecentFilesKey, ScanFileName);
  });
}

void TForm1::OpenScanFile(const std::string& file,
                          std::function<void(const ScanResult&)> landed) {
  const std::string held = ScanFileName;
  ScanFileName = file;
  if (ScanFileName.size() <= 4) {
    Report(kRed, ScanFileName + " : Not a proper filename !!");
    ScanFileName = held;
    return;
  }
  Form1.SetCursor(ui::WindowCursor::Busy);
  auto result = std::make_shared<ScanResult>();
  StartWork(
      /*cancellable=*/true,
      [this, file = ScanFileName, options = WindowReadOptions(), step = WorkStep(), result] {
        *result = ReadScan(file, options, trace_, step);
      },
      [this, result, held, landed = std::move(landed)](const WorkEnd& end) {
        if (end.cancelled || end.failed) {  // the window as it was before Open
          ScanFileName = held;
          return;
        }
        if (landed) landed(*result);
        const ScanPage& page = result->pages.front();
        const bool heldStays = !page.opened && page.failure &&
                               (page.failure->readError == ReadError::Kind::Missing ||
                                page.failure->readError == ReadError::Kind::Unreadable);
        if (heldStays) {  // reported under the new name; the picture open stays, and its name
          try {
            Opened(result);
          } catch (...) {
            ScanFileName = held;
            throw;
          }
          ScanFileName = held;
          return;
        }
        Opened(result);
        // The file's own picture, decoded off the window's thread once the
        // one held before is let go (Opened), so that two are never held.
        if (read_ == result && !scanView_ && HasFilePicture()) DecodeFilePicture(/*fit=*/true);
      });
}

bool TForm1::HasFilePicture() const {
  if (!read_) return false;
  const ScanPage& page = read_->pages.front();
  return page.opened && page.import && page.import->converted;
}

PictureFrame TForm1::ShownFrame() const {
  if (shownPicture_ != Shown::File || !read_) return PictureFrame();
  return PictureFrame(read_->pages.front());
}

void TForm1::ShowOpenPicture(bool decode) {
  if (!read_) return;
  const ScanPage& page = read_->pages.front();
  const bool file = !scanView_ && HasFilePicture();
  if (file && filePicture_ && filePictureName_ == ScanFileName) {
    Image1.SetSize(filePicture_->Width(), filePicture_->Height());
    Image1.ShowPicture(filePicture_);
    shownPicture_ = Shown::File;
  } else if (page.scan) {
    Image1.SetSize(page.width, page.height);
    Image1.ShowScan(*page.scan);
    shownPicture_ = Shown::Scan;
    if (file && decode) DecodeFilePicture(/*fit=*/false);
  }
}

void TForm1::DecodeFilePicture(bool fit) {
  // The one picture held is let go first, so that two are never held.
  filePicture_.reset();
  filePictureName_.clear();
  auto picture = std::make_shared<std::shared_ptr<const Raster>>();
  StartWork(
      /*cancellable=*/false,
      [name = ScanFileName, limits = WindowReadOptions().limits, picture] {
        try {
          *picture = std::make_shared<const Raster>(import::DecodeOpenedPicture(name, limits));
        } catch (const TessaroError&) {
          // Read but not decoded for showing: its scan stays shown.
        } catch (const std::bad_alloc&) {
        }
      },
      [this, name = ScanFileName, picture, fit](const WorkEnd& end) {
        if (end.failed || !*picture || name != ScanFileName) return;
        filePicture_ = *picture;
        filePictureName_ = name;
        const double zoom = Image1.Zoom();
        ShowOpenPicture(/*decode=*/false);
        if (fit)
          ZoomForNewPicture();
        else
          SetViewZoom(zoom);
        ShowMarks();
      });
}

void TForm1::ShowMarks() {
  if (!shown_) {
    Image1.SetMarks({});
    return;
  }
  const ScanPage* page = read_ ? &read_->pages.front() : nullptr;
  Image1.SetMarks(
      ShownFrame().ToFile(CardOverlay(page, *shown_, shown_->reading, shownCorrected_)));
}

void TForm1::Opened(std::shared_ptr<const ScanResult> result) {
  const ScanPage& page = result->pages.front();
  if (!page.opened) {
    const PageFailure& failure = *page.failure;
    if (!failure.readError) throw TessaroError(kWindowOutOfMemoryMessage);
    switch (*failure.readError) {
      case ReadError::Kind::Missing:
        Report(kRed, ScanFileName + " : does Not exist !!");
        return;  // the picture open stays open
      case ReadError::Kind::Unreadable:
        throw TessaroError(failure.message);
      case ReadError::Kind::OverLimit:
        Report(kRed, ScanFileName + " : " + failure.message);
        break;
      case ReadError::Kind::Cancelled:  // never a page's failure: it ends the read
      case ReadError::Kind::Undecodable:
      case ReadError::Kind::NotProper:
        Report(kRed, ScanFileName + " : " + kNotProperMessage);
        break;
    }
    // The picture shown stays, but Process refuses the file refused here.
    read_.reset();
    return;
  }
  read_ = std::move(result);
  processed_ = false;
  shown_.reset();
  OpenedImport = page.import;
  ShowFileInCaption();
  Report(kBlack, page.import ? DescribeForStatus(*page.import) : "");
  // The picture held is of the read before (or of this file as it was):
  // let go before the new read's is decoded.
  filePicture_.reset();
  filePictureName_.clear();
  ShowOpenPicture(/*decode=*/false);
  ZoomForNewPicture();
  SelectArmed = false;
  Process1.SetEnabled(true);
  Select1.SetEnabled(false);
  ReadAll1.SetEnabled(false);
  ForgetKeptCards();
  // An error ended the read before the cards were found (an unwritable run
  // log, say): the picture is open, and the error shown (Process tries
  // again). A picture without a resolution is Process's to refuse.
  if (!page.cardsRead && page.failure && page.failure->kind == ScanFailure::BadScan &&
      page.resolution > 0)
    throw TessaroError(page.failure->message);
}

void TForm1::Exit1Click() {
  RunCommand([this] { Form1.Close(); });
}

void TForm1::Process1Click() {
  RunCommand([this] {
    Form1.SetCursor(ui::WindowCursor::Busy);
    // A picture that failed its check is never traced.
    if (!read_) {
      Report(kRed, ScanFileName + " : " + kNotProperMessage);
      return;
    }
    const ScanPage& page = read_->pages.front();
    if (!(page.resolution > 0)) {
      Report(kRed, kZeroResolutionMessage);
      return;
    }
    // An error ended Open's read before the cards were found (an unwritable
    // run log, say): Process reads the picture again.
    const bool broken = !page.cardsRead && page.failure && page.failure->kind == ScanFailure::BadScan;
    if (!broken) {
      ShowProcessed();
      return;
    }
    auto result = std::make_shared<ScanResult>();
    StartWork(
        /*cancellable=*/true,
        [this, file = ScanFileName, options = WindowReadOptions(), step = WorkStep(), result] {
          *result = ReadScan(file, options, trace_, step);
        },
        [this, result](const WorkEnd& end) {
          if (end.cancelled || end.failed) return;  // the picture open as it was
          if (!result->pages.front().opened) {
            Opened(result);
            return;
          }
          read_ = result;
          ShowProcessed();
        });
  });
}

void TForm1::ShowProcessed() {
  const ScanPage& page = read_->pages.front();
  Form1.SetCursor(ui::WindowCursor::Default);
  if (!page.identification) {
    if (page.failure && page.failure->kind == ScanFailure::BadScan)
      throw TessaroError(page.failure->message);
    if (page.identification.outcome == Identification::Outcome::TooManyPieces)
      Report(kRed, ScanFileName + " : " + NoCardMessage(page.identification));
    else
      Report(kRed, kNoCardMessage);
    return;
  }
  Report(kBlack, "");
  ColourCycle colours(colourIndex_);
  ResultDrawing = PageOutlines(page, colours);
  colourIndex_ = colours.Position();
  shown_.reset();
  Image1.ShowDrawing(ResultDrawing);
  shownPicture_ = Shown::Drawing;
  Form1.Repaint();
  processed_ = true;
  Process1.SetEnabled(false);
  Select1.SetEnabled(true);
  ReadAll1.SetEnabled(true);
  ForgetKeptCards();
}

void TForm1::Select1Click() {
  RunCommand([this] {
    if (FirstSelect) app_.Dialogs().ShowMessageBox("Select Card Image with Mouse", "Select");
    FirstSelect = false;
    SelectArmed = true;
    Image1.SetCursor(ui::ImageCursor::HandPoint);
    Report(kBlack, "");
  });
}

void TForm1::Kiezen(ui::MouseButton Button, int32_t X, int32_t Y) {
  RunCommand([&] {
    if (!SelectArmed || !read_) return;
    const ScanPage& page = read_->pages.front();
    if (Button != ui::MouseButton::Left) return;
    // The click in the pixels of the picture read.
    const std::optional<RealPoint> at =
        ShownFrame().ToRead({static_cast<double>(X), static_cast<double>(Y)});
    if (!at || !(at->x < page.width && at->y < page.height)) return;
    const RealPoint point = *at;
    const ScanCard* chosen = page.CardAt(point);
    // The read stopped at a code table failure: the cards after it were not
    // read, and a click on one of them reads it now.
    const bool unread = chosen == nullptr && page.failure &&
                        page.failure->kind == ScanFailure::CodeTable;
    if (chosen == nullptr && !unread) {
      Report(kRed, kClickOnCardMessage);
      return;
    }
    // The selection ends with this click whatever the reading finds, also
    // when it ends in an error.
    SelectArmed = false;
    Image1.SetCursor(ui::ImageCursor::Default);
    Report(kBlack, "");
    if (chosen != nullptr) {
      ShowCard(*chosen);
      ShowCardRead(chosen->reading);
    } else {
      ReadCardAt(point);
    }
  });
}

void TForm1::ReadCardAt(RealPoint point) {
  const ScanPage& page = read_->pages.front();
  const bool mirrored = page.import && page.import->mirrored;
  ScanReadOptions options = WindowReadOptions();
  options.outlines = false;
  options.keepScan = false;
  options.side = mirrored ? ReadSide::Front : ReadSide::Back;
  // The point in the file's own pixels: the mirror image's x = u is the
  // file's width - u.
  options.at = RealPoint{mirrored ? page.width - point.x : point.x, point.y};
  auto result = std::make_shared<ScanResult>();
  StartWork(
      /*cancellable=*/false,
      [this, file = ScanFileName, options, step = WorkStep(), result] {
        *result = ReadScan(file, options, trace_, step);
      },
      [this, result](const WorkEnd& end) {
        if (end.failed) return;
        const ScanPage& read = result->pages.front();
        if (!read.cards.empty()) {
          ShowCard(read.cards.front());
          ShowCardRead(read.cards.front().reading);
        } else if (read.failure) {
          Report(kRed, read.failure->message);
        }
      });
}

void TForm1::ShowCard(const ScanCard& card, std::vector<int32_t> corrected) {
  // The card's marks, from the values of its reading, painted over the
  // picture as vectors: the window's thread hands over a few thousand points,
  // never the pixels.
  if (!card.gridFitted) {
    Image1.SetMarks({});
    shown_.reset();
    return;
  }
  shown_ = card;
  shownCorrected_ = std::move(corrected);
  ShowMarks();
}

void TForm1::ShowCardRead(const CardReading& reading) {
  ReportReading(reading);
  if (reading.outcome == CardReading::Outcome::Decoded)
    SelectedText = reading.text;
  else
    SelectedText.reset();
  UpdateKeepCommands();
}

}  // namespace tessaro
