#include "window/form.h"

#include <exception>
#include <optional>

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
      SaveText1(File1.AddItem("Save &text")),
      SaveJson1(File1.AddItem("Save &JSON")),
      Exit1(File1.AddItem("E&xit")),
      Exit2(window.AddMenu("&Edit")),
      Process1(Exit2.AddItem("&Process")),
      Select1(Exit2.AddItem("&Select")),
      ReadAll1(Exit2.AddItem("&Read all cards")),
      Copy1(Exit2.AddItem("&Copy")),
      View1(window.AddMenu("&View")),
      FitToWindow1(View1.AddItem("&Fit to window")),
      ActualSize1(View1.AddItem("&100 %")),
      ZoomIn1(View1.AddItem("Zoom &in")),
      ZoomOut1(View1.AddItem("Zoom &out")),
      app_(app),
      console_(console),
      log_(console, std::move(clock)),
      pipeline_(console, log_, *this) {
  Form1.SetCaption("Tessaro");
  Form1.SetBounds(kFormBounds);
  Image1.SetSize(kImageWidth, kImageHeight);
  Open1.SetOnClick([this] { Open1Click(); });
  Exit1.SetOnClick([this] { Exit1Click(); });
  Process1.SetOnClick([this] { Process1Click(); });
  Select1.SetOnClick([this] { Select1Click(); });
  Image1.SetOnMouseDown([this](ui::MouseButton b, int32_t x, int32_t y) { Kiezen(b, x, y); });
  pipeline_.SetYield([this] { app_.ProcessPendingEvents(); });
  SetUpView();
  SetUpKeeping();
  Form1.SetOnFileDropped([this](const std::string& name) { FileDropped(name); });
  Starten();
}

TForm1::~TForm1() { Stoppen(); }

void TForm1::Starten() {
  log_.SetLogName(kRunLogName);
  pipeline_.ClearResult();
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
  pipeline_.Release();
}

void TForm1::SetBusy() {
  File1.SetEnabled(false);
  Edit1.SetEnabled(false);
}

void TForm1::SetReady() {
  File1.SetEnabled(true);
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

void TForm1::RunCommand(const std::function<void()>& body) {
  if (running_) return;  // another command is running: refused, not queued
  running_ = true;
  SetBusy();
  std::optional<std::string> error;
  try {
    body();
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = "Unknown error";
  }
  Form1.SetCursor(ui::WindowCursor::Default);
  SetReady();
  running_ = false;
  if (error) app_.ShowError(*error);
}

void TForm1::Open1Click() {
  RunCommand([this] {
    ui::OpenPictureDialog& dialog = app_.Dialogs().OpenDialog();
    if (dialog.Execute()) ScanFileName = dialog.FileName();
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
  if (!pipeline_.scan.LoadScanFile(ScanFileName)) {
    Report(kRed, ScanFileName + " : does Not exist !!");
    return;
  }
  // A picture the import cannot decode stays as it was read, and the
  // header check refuses it as before.
  std::optional<ScanImport> imported;
  if (!IsTwoColourBitmap(pipeline_.scan.ScanBytes))
    imported = ImportForWindow(ScanFileName, pipeline_.scan, console_);
  if (!imported && !pipeline_.scan.CheckScanHeader()) {
    Report(kRed, ScanFileName + " : " + kNotProperMessage);
    return;
  }
  OpenedImport = imported;
  Report(kBlack, imported ? DescribeForStatus(*imported) : "");
  Image1.SetSize(pipeline_.scan.ScanWidth, pipeline_.scan.ScanHeight);
  Image1.ShowScan(pipeline_.scan);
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
    if (!pipeline_.scan.IsProper()) {
      Report(kRed, ScanFileName + " : " + kNotProperMessage);
      return;
    }
    if (!(pipeline_.scan.ScanResolution > 0)) {
      Report(kRed, kZeroResolutionMessage);
      return;
    }
    const Identification found = pipeline_.TraceAndIdentify();
    Form1.SetCursor(ui::WindowCursor::Default);
    if (found) {
      Report(kBlack, "");
      // Outlines painted at the scale shown, not a page-sized colour raster.
      ResultDrawing = ResultOutlines(pipeline_);
      Image1.ShowDrawing(ResultDrawing);
      Form1.Repaint();
      Process1.SetEnabled(false);
      Select1.SetEnabled(true);
      ReadAll1.SetEnabled(true);
      ForgetKeptCards();
      pipeline_.GridShown = false;
    } else {
      Report(kRed, kNoCardMessage);
    }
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
    if (!(X < pipeline_.scan.ScanWidth && Y < pipeline_.scan.ScanHeight &&
          Button == ui::MouseButton::Left))
      return;
    const int32_t chosen =
        pipeline_.CardAt(RealPoint{static_cast<double>(X), static_cast<double>(Y)});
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
    const CardReading reading = pipeline_.ReadCard(chosen);
    ReportReading(reading);
    if (reading.outcome == CardReading::Outcome::Decoded)
      SelectedText = reading.text;
    else
      SelectedText.reset();
    UpdateKeepCommands();
  });
}

}  // namespace tessaro
