// The View menu: the picture fitted to the window, at 100 %, zoomed in and
// out through the steps of window/zoom.h (also Ctrl and the wheel, about the
// pointer); the caption shows the zoom. Two-colour scan switches between the
// picture as the file shows it and the scan the reader traced. Like every command, refused while
// another runs.
#include "window/form.h"
#include "window/zoom.h"

namespace tessaro {

void TForm1::SetUpView() {
  FitToWindow1.SetOnClick([this] { FitToWindow1Click(); });
  ActualSize1.SetOnClick([this] { ActualSize1Click(); });
  ZoomIn1.SetOnClick([this] { ZoomIn1Click(); });
  ZoomOut1.SetOnClick([this] { ZoomOut1Click(); });
  ActualSize1.SetShortcuts({"Ctrl+0"});
  ZoomIn1.SetShortcuts({"Ctrl++", "Ctrl+="});
  ZoomOut1.SetShortcuts({"Ctrl+-"});
  ScanView1.SetOnClick([this] { ScanView1Click(); });
  ScanView1.SetShortcuts({"Ctrl+B"});
  Image1.SetOnWheelZoom([this](int32_t steps) { WheelZoom(steps); });
}

void TForm1::ZoomForNewPicture() {
  const bool larger =
      LargerThanView(Image1.Width(), Image1.Height(), Image1.ViewWidth(), Image1.ViewHeight());
  SetViewZoom(
      larger ? FitZoom(Image1.Width(), Image1.Height(), Image1.ViewWidth(), Image1.ViewHeight())
             : 1.0);
}

void TForm1::SetViewZoom(double zoom) {
  Image1.SetZoom(zoom);
  ShowFileInCaption();
}

void TForm1::FitToWindow1Click() {
  RunCommand([this] {
    SetViewZoom(
        FitZoom(Image1.Width(), Image1.Height(), Image1.ViewWidth(), Image1.ViewHeight()));
  });
}

void TForm1::ActualSize1Click() {
  RunCommand([this] { SetViewZoom(1.0); });
}

void TForm1::ZoomIn1Click() {
  RunCommand([this] { SetViewZoom(ZoomInStep(Image1.Zoom())); });
}

void TForm1::ZoomOut1Click() {
  RunCommand([this] { SetViewZoom(ZoomOutStep(Image1.Zoom())); });
}

void TForm1::ScanView1Click() {
  RunCommand([this] {
    scanView_ = !scanView_;
    if (!read_ || shownPicture_ == Shown::None) return;
    // The same place stays in view at the same zoom.
    const double zoom = Image1.Zoom();
    ShowOpenPicture(/*decode=*/true);
    SetViewZoom(zoom);
    ShowMarks();
  });
}

void TForm1::WheelZoom(int32_t steps) {
  RunCommand([this, steps] {
    double zoom = Image1.Zoom();
    for (int32_t i = 0; i < steps; ++i) zoom = ZoomInStep(zoom);
    for (int32_t i = 0; i > steps; --i) zoom = ZoomOutStep(zoom);
    SetViewZoom(zoom);
  });
}

}  // namespace tessaro
