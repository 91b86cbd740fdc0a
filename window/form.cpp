#include "window/form.h"

#include <exception>
#include <new>
#include <optional>

#include "base/errors.h"
#include "image/limits.h"
#include "reading/result_outlines.h"
#include "shape/card_model.h"
#include "window/open_picture.h"

namespace tessaro {

namespace {
constexpr ui::Bounds kFormBounds{261, 117, 700, 505};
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
      Save1(File1.AddItem("&Save")),
      SaveText1(File1.AddItem("Save &text")),
      SaveJson1(File1.AddItem("Save &JSON")),
      Exit1(File1.AddItem("E&xit")),
      Exit2(window.AddMenu("&Edit")),
      Process1(Exit2.AddItem("&Process")),
      Select1(Exit2.AddItem("&Select")),
      ReadAll1(Exit2.AddItem("&Read all cards")),
      Copy1(Exit2.AddItem("&Copy")),
      Undo1(Exit2.AddItem("&Undo")),
      Redo1(Exit2.AddItem("Re&do")),
      View1(window.AddMenu("&View")),
      FitToWindow1(View1.AddItem("&Fit to window")),
      ActualSize1(View1.AddItem("&100 %")),
      ZoomIn1(View1.AddItem("Zoom &in")),
      ZoomOut1(View1.AddItem("Zoom &out")),
      Correct1(window.AddMenu("&Correct")),
      NextColumn1(Correct1.AddItem("&Next column")),
      PreviousColumn1(Correct1.AddItem("&Previous column")),
      FirstColumn1(Correct1.AddItem("&First column")),
      LastColumn1(Correct1.AddItem("&Last column")),
      GoToColumn1(Correct1.AddItem("&Go to column")),
      NextDoubtful1(Correct1.AddItem("Next &doubtful column")),
      BlankColumn1(Correct1.AddItem("&Blank column")),
      Help1(window.AddMenu("&Help")),
      HelpText1(Help1.AddItem("&Help")),
      About1(Help1.AddItem("&About")),
      app_(app),
      console_(console),
      log_(console, std::move(clock)),
      worker_(app.NewWorker()) {
  chain_ = NewChain();
  chain_->picture.Attach(this);
  Form1.SetCaption("Tessaro");
  Form1.SetBounds(kFormBounds);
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
  Form1.SetOnFileDropped([this](const std::string& name) { FileDropped(name); });
  Starten();
}

TForm1::~TForm1() { Stoppen(); }

void TForm1::Starten() {
  log_.SetLogName(kRunLogName);
  Pipeline().ClearResult();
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
  // Work still running stops at its next step; the chains are its no more.
  cancel_ = true;
  worker_.reset();
  Pipeline().Release();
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

void TForm1::ShowRaster(const Raster& picture) {
  Image1.ShowRaster(picture);
  Form1.Repaint();
}

namespace {

// Raised at a step of work when it is cancelled; ends the work, nothing else.
struct WorkCancelled {};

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

std::shared_ptr<ReadingChain> TForm1::NewChain() {
  auto chain = std::make_shared<ReadingChain>(console_, log_);
  // Every step of the work may end it (Esc); observers see each one.
  chain->pipeline.SetYield([this] {
    if (cancel_.load()) throw WorkCancelled{};
    if (workStep_) workStep_();
  });
  return chain;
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
            } catch (const WorkCancelled&) {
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
    if (!dialog.Execute()) return;
    ScanFileName = dialog.FileName();
    OpenScanFile();
  });
}

void TForm1::FileDropped(const std::string& fileName) {
  RunCommand([this, fileName] {
    ScanFileName = fileName;
    OpenScanFile();
  });
}

void TForm1::OpenScanFile() {
  if (ScanFileName.size() <= 4) {
    Report(kRed, ScanFileName + " : Not a proper filename !!");
    return;
  }
  if (!Pipeline().scan.LoadScanFile(ScanFileName)) {
    Report(kRed, ScanFileName + " : does Not exist !!");
    return;
  }
  // A picture the import cannot decode stays as it was read, and the
  // header check refuses it as before.
  std::optional<ScanImport> imported;
  if (!IsTwoColourBitmap(Pipeline().scan.FileBytes())) {
    try {
      imported = ImportForWindow(ScanFileName, Pipeline().scan, console_);
    } catch (const ReadError& e) {
      if (e.GetKind() != ReadError::Kind::OverLimit) throw;
      Pipeline().scan.Release();
      Report(kRed, ScanFileName + " : " + e.what());
      return;
    }
  }
  if (!imported && !Pipeline().scan.CheckScanHeader()) {
    Report(kRed, ScanFileName + " : " + kNotProperMessage);
    return;
  }
  if (!imported) {
    try {
      CheckPictureSize(Pipeline().scan.ScanWidth, Pipeline().scan.ScanHeight, PictureLimits{});
    } catch (const LimitError& e) {
      Pipeline().scan.Release();
      Report(kRed, ScanFileName + " : " + e.what());
      return;
    }
  }
  OpenedImport = imported;
  ShowFileInCaption();
  Report(kBlack, imported ? DescribeForStatus(*imported) : "");
  Image1.SetSize(Pipeline().scan.ScanWidth, Pipeline().scan.ScanHeight);
  Image1.ShowScan(Pipeline().scan);
  ZoomForNewPicture();
  SelectArmed = false;
  Process1.SetEnabled(true);
  Select1.SetEnabled(false);
  ReadAll1.SetEnabled(false);
  ForgetKeptCards();
}

void TForm1::Exit1Click() {
  RunCommand([this] { Form1.Close(); });
}

void TForm1::Process1Click() {
  RunCommand([this] {
    Form1.SetCursor(ui::WindowCursor::Busy);
    // A scan that failed its check is never traced.
    if (!Pipeline().scan.IsProper()) {
      Report(kRed, ScanFileName + " : " + kNotProperMessage);
      return;
    }
    if (!(Pipeline().scan.ScanResolution > 0)) {
      Report(kRed, kZeroResolutionMessage);
      return;
    }
    // A chain of its own with a copy of the scan: a run cancelled or failed
    // leaves the open one as it was after Open. The colours go on from the
    // last drawing.
    std::shared_ptr<ReadingChain> run = NewChain();
    run->pipeline.scan = Pipeline().scan;
    run->pipeline.ColourIndex = Pipeline().ColourIndex;
    auto found = std::make_shared<Identification>();
    auto drawing = std::make_shared<VectorDrawing>();
    StartWork(
        /*cancellable=*/true,
        [run, found, drawing] {
          *found = run->pipeline.TraceAndIdentify();
          // Outlines painted at the scale shown, not a page-sized colour raster.
          if (*found) *drawing = ResultOutlines(run->pipeline);
        },
        [this, run, found, drawing](const WorkEnd& end) {
          if (end.cancelled || end.failed) return;  // the open chain as it was
          Form1.SetCursor(ui::WindowCursor::Default);
          if (!*found) {
            if (found->outcome == Identification::Outcome::TooManyPieces)
              Report(kRed, ScanFileName + " : " + NoCardMessage(*found));
            else
              Report(kRed, kNoCardMessage);
            return;
          }
          chain_ = run;
          chain_->picture.Flush(*this);
          Report(kBlack, "");
          ResultDrawing = std::move(*drawing);
          Image1.ShowDrawing(ResultDrawing);
          Form1.Repaint();
          Process1.SetEnabled(false);
          Select1.SetEnabled(true);
          ReadAll1.SetEnabled(true);
          ForgetKeptCards();
          Pipeline().GridShown = false;
        });
  });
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
    if (!SelectArmed) return;
    if (!(X < Pipeline().scan.ScanWidth && Y < Pipeline().scan.ScanHeight &&
          Button == ui::MouseButton::Left))
      return;
    const int32_t chosen =
        Pipeline().CardAt(RealPoint{static_cast<double>(X), static_cast<double>(Y)});
    if (chosen == 0) {
      Report(kRed, kClickOnCardMessage);
      return;
    }
    // The selection ends with this click whatever the reading finds, also
    // when it ends in an error.
    SelectArmed = false;
    Image1.SetCursor(ui::ImageCursor::Default);
    // The status line is cleared while the card is read, as an error
    // raised on the way leaves it.
    Report(kBlack, "");
    std::shared_ptr<ReadingChain> chain = chain_;
    auto reading = std::make_shared<CardReading>();
    chain->picture.Attach(nullptr);
    StartWork(
        /*cancellable=*/false,
        [chain, chosen, reading] { *reading = chain->pipeline.ReadCard(chosen); },
        [this, chain, reading](const WorkEnd& end) {
          chain->picture.Flush(*this);
          if (!end.failed) ShowCardRead(*reading);
        });
  });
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
