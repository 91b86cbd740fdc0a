#include "window/form.h"

#include <exception>
#include <new>
#include <optional>

#include "image/limits.h"
#include "shape/card_model.h"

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
      Exit1(File1.AddItem("E&xit")),
      Exit2(window.AddMenu("&Edit")),
      Process1(Exit2.AddItem("&Process")),
      Select1(Exit2.AddItem("&Select")),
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

template <typename Body>
void TForm1::RunCommand(Body body) {
  if (running_) return;  // another command is running: refused, not queued
  running_ = true;
  SetBusy();
  std::optional<std::string> error;
  try {
    body();
  } catch (const std::bad_alloc&) {
    // What the command had allocated is gone with it; the window goes on.
    error = kWindowOutOfMemoryMessage;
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
    if (ScanFileName.size() <= 4) {
      Report(kRed, ScanFileName + " : Not a proper filename !!");
      return;
    }
    if (!pipeline_.scan.LoadScanFile(ScanFileName)) {
      Report(kRed, ScanFileName + " : does Not exist !!");
      return;
    }
    if (!pipeline_.scan.CheckScanHeader()) {
      Report(kRed, ScanFileName + " : " + kNotProperMessage);
      return;
    }
    try {
      CheckPictureSize(pipeline_.scan.ScanWidth, pipeline_.scan.ScanHeight, PictureLimits{});
    } catch (const LimitError& e) {
      pipeline_.scan.Release();
      Report(kRed, ScanFileName + " : " + e.what());
      return;
    }
    Report(kBlack, "");
    Image1.SetSize(pipeline_.scan.ScanWidth, pipeline_.scan.ScanHeight);
    Image1.LoadPicture(ScanFileName);
    SelectArmed = false;
    Process1.SetEnabled(true);
    Select1.SetEnabled(false);
  });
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
      pipeline_.DrawResult();
      Process1.SetEnabled(false);
      Select1.SetEnabled(true);
    } else if (found.outcome == Identification::Outcome::TooManyPieces) {
      Report(kRed, ScanFileName + " : " + NoCardMessage(found));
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
    ReportReading(pipeline_.ReadCard(chosen));
  });
}

}  // namespace tessaro
