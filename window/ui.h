// The window layer the program stands on, as small abstract classes: the
// application and its message loop, the main window with its menu, the image
// control, the status field and the dialogs. The window logic is written
// against these; platform/qt/ implements them with Qt Widgets, and tests may
// put doubles in their place. No window library appears here.
//
// Conventions:
//  - Colours are 0x00BBGGRR (red in the lowest byte), as in Raster.
//  - Texts are UTF-8. Captions may carry '&' accelerator marks ("E&xit").
//  - Picture coordinates: x to the right, y down, (0, 0) the top left pixel.
//  - Callbacks run inside the message loop, on the window's thread (work
//    handed to a Worker runs on a thread of its own). An exception
//    that leaves a callback ends that callback only: the application shows
//    its text with Application::ShowError and the loop goes on.
//  - Objects handed out by reference (menus, items, the image control, the
//    status field, dialogs) belong to their creator and live as long as it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "image/raster.h"
#include "image/scan.h"
#include "image/vector_drawing.h"
#include "reading/card_marks.h"

namespace tessaro::ui {

enum class MouseButton { Left, Right, Middle };
enum class WindowCursor { Default, Busy };      // Busy: the hourglass
enum class ImageCursor { Default, HandPoint };  // Default: as the window's

// Open-picture dialog. It starts in the current working directory (taken at
// its first Execute); a typed path is accepted whether or not it exists.
class OpenPictureDialog {
 public:
  virtual ~OpenPictureDialog() = default;
  // Shows the dialog and waits. True when the user confirmed a file name;
  // false on cancel, and FileName() then keeps its previous value.
  virtual bool Execute() = 0;
  virtual std::string FileName() const = 0;
  // The folder the next Execute starts in (empty: as before).
  virtual void SetFolder(const std::string& folder) = 0;
};

// Values kept between runs (the user's settings), as text under keys such as
// "recent/files". The platform keeps them where the desktop keeps a
// program's settings; tests put a store of their own in place.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  virtual std::optional<std::string> Value(const std::string& key) const = 0;
  virtual void SetValue(const std::string& key, const std::string& value) = 0;
};

// The dialogs of the program, replaceable as a whole by a test double.
class DialogProvider {
 public:
  virtual ~DialogProvider() = default;
  virtual OpenPictureDialog& OpenDialog() = 0;
  // A message box with text, caption and one OK button; waits until closed.
  virtual void ShowMessageBox(const std::string& text, const std::string& caption) = 0;
  // The box for an error raised in a handler: its text, one OK button.
  virtual void ShowErrorBox(const std::string& text) = 0;
  // A save dialog with a caption and a filter ("Text (*.txt)"); true with
  // the chosen name in fileName (which comes in as the suggestion).
  virtual bool AskSaveFileName(const std::string& caption, const std::string& filter,
                               std::string& fileName) = 0;
  // A dialog that chooses a folder, starting at `folder` (the working
  // directory when empty); true with the chosen folder in it.
  virtual bool AskFolder(const std::string& caption, std::string& folder) = 0;
};

class MenuItem {
 public:
  virtual ~MenuItem() = default;
  virtual std::string Caption() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool Enabled() const = 0;  // the item's own state, not its menu's
  virtual void SetOnClick(std::function<void()> onClick) = 0;
  // Chooses the item as the user would: runs the click callback only when
  // both the item and its menu are enabled.
  virtual void Click() = 0;
  // Keys that choose the item, in portable text ("Ctrl++", "Ctrl+0").
  virtual void SetShortcuts(const std::vector<std::string>& keys) = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  // A hidden item is not in its menu (its place is kept for when shown).
  virtual void SetVisible(bool visible) = 0;
  virtual bool Visible() const = 0;
};

// A top-level menu of the menu bar. Disabled as a whole, none of its items
// can be chosen (their own enabled state is kept).
class Menu {
 public:
  virtual ~Menu() = default;
  virtual std::string Caption() const = 0;
  virtual MenuItem& AddItem(const std::string& caption) = 0;
  // A menu within this one, after the items added so far.
  virtual Menu& AddSubmenu(const std::string& caption) = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool Enabled() const = 0;
};

// The image control: shows a picture at its top left corner, at a zoom
// (screen pixels per picture pixel, 1 at the start). The control has a size
// of its own in picture pixels; when it is larger than the view at the zoom,
// it scrolls. Showing a picture changes neither the size nor the zoom.
class ImageView {
 public:
  virtual ~ImageView() = default;
  virtual void SetSize(int32_t width, int32_t height) = 0;  // negative counts as 0
  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;

  // The picture becomes a copy of the raster.
  virtual void ShowRaster(const Raster& picture) = 0;
  // The picture becomes the raster itself, shared and never copied whole
  // (a page-sized colour picture is held once).
  virtual void ShowPicture(std::shared_ptr<const Raster> picture) = 0;
  // The picture becomes the file, read by the platform's picture loader
  // (by file content and extension; two-colour bitmaps included). Throws
  // IoError when the file cannot be read as a picture; the shown picture
  // is then unchanged.
  virtual void LoadPicture(const std::string& fileName) = 0;
  // Sets one pixel of the shown picture; pixels outside it are skipped.
  virtual void SetPixel(int32_t x, int32_t y, Colour colour) = 0;
  // The picture becomes the proper scan, kept at one bit per pixel.
  virtual void ShowScan(const Scan& scan) = 0;
  // The picture becomes the drawing, painted from its outlines at the zoom.
  virtual void ShowDrawing(VectorDrawing drawing) = 0;
  // A card's marks (grid dots, crosses, doubt frames, outlines, the
  // characters over its columns), painted over the picture as vectors at
  // the zoom: they replace the marks set before, and the next picture shown
  // takes them off. Picture() holds the dots and frames, not the outlines
  // and characters.
  virtual void SetMarks(CardMarks marks) = 0;
  virtual const CardMarks& Marks() const = 0;
  // A copy of the shown picture at its own size, dots and marks included
  // (empty when none was shown).
  virtual Raster Picture() const = 0;

  // Zoom, clamped to what the platform can show; mouse positions and the
  // control's size stay in picture pixels.
  virtual void SetZoom(double zoom) = 0;
  virtual double Zoom() const = 0;
  // The visible area without scroll bars, screen pixels.
  virtual int32_t ViewWidth() const = 0;
  virtual int32_t ViewHeight() const = 0;
  // Scrolls so that the picture pixel is in view (centred where it can be).
  virtual void ScrollTo(int32_t x, int32_t y) = 0;
  // The wheel turned with Ctrl held: steps > 0 towards the user's "in". A
  // SetZoom inside the handler keeps the picture point under the pointer
  // where it is (elsewhere SetZoom keeps the one at the middle of the view).
  using WheelZoomHandler = std::function<void(int32_t steps)>;
  virtual void SetOnWheelZoom(WheelZoomHandler onWheelZoom) = 0;

  virtual void SetCursor(ImageCursor cursor) = 0;
  virtual ImageCursor Cursor() const = 0;

  // Mouse button pressed over the control; x, y in the picture's own pixels
  // (the control's coordinates, whatever the scroll position).
  using MouseDownHandler = std::function<void(MouseButton button, int32_t x, int32_t y)>;
  virtual void SetOnMouseDown(MouseDownHandler onMouseDown) = 0;
};

// The read-only one-line status field. Texts set by the program are shown
// whole; the typing limit MaxLength() cannot apply to a read-only field.
class StatusField {
 public:
  virtual ~StatusField() = default;
  virtual void SetText(const std::string& text) = 0;
  virtual std::string Text() const = 0;
  virtual void SetFontColour(Colour colour) = 0;
  virtual Colour FontColour() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool Enabled() const = 0;
  virtual int32_t MaxLength() const = 0;
};

// A list of text lines beside the picture, hidden until shown; one line may
// be selected. Lines are shown in a fixed-pitch font.
class ListPanel {
 public:
  virtual ~ListPanel() = default;
  virtual void SetLines(const std::vector<std::string>& lines) = 0;
  virtual std::vector<std::string> Lines() const = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual bool Visible() const = 0;
  // -1: none. Selecting by the program does not call the handler.
  virtual void SelectLine(int32_t index) = 0;
  virtual int32_t SelectedLine() const = 0;
  // The user made a line current: clicked it, or moved to it with the keys.
  virtual void SetOnLineChosen(std::function<void(int32_t index)> onChosen) = 0;
};

// Outer position and size of a window in screen pixels.
struct Bounds {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const Bounds&, const Bounds&) = default;
};

// The main window: a menu bar, the status field in a panel at the top, and
// the image control below it. Closing it ends the message loop.
class MainWindow {
 public:
  virtual ~MainWindow() = default;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual std::string Caption() const = 0;
  virtual void SetBounds(const Bounds& bounds) = 0;
  virtual Bounds GetBounds() const = 0;
  // The screen's area free for windows (where the window is), or nullopt.
  virtual std::optional<Bounds> ScreenArea() const = 0;
  // The window's layout (size, place, the split between the picture and
  // the list) as text to keep, and put back from such text (ignored when
  // it is not such text).
  virtual std::string Layout() const = 0;
  virtual void RestoreLayout(const std::string& layout) = 0;
  virtual void Show() = 0;
  virtual void Close() = 0;
  virtual void Repaint() = 0;  // paints the window at once
  // Busy shows the hourglass over the window at once, before the caller's
  // long work starts.
  virtual void SetCursor(WindowCursor cursor) = 0;
  virtual WindowCursor Cursor() const = 0;

  // The busy indicator in the status area, shown while work runs.
  virtual void ShowBusy(bool busy) = 0;
  virtual bool BusyShown() const = 0;
  // Esc pressed in the window, also while the menus are disabled.
  virtual void SetOnCancel(std::function<void()> onCancel) = 0;

  // Text typed in the window without Ctrl or Alt (one printable character,
  // or "\r" for Enter) while no menu or dialog is open, before the widget
  // with the focus sees it; the handler returns true when it took the key.
  virtual void SetOnTyped(std::function<bool(const std::string& text)> onTyped) = 0;

  // A file dropped on the window (the first one when several are).
  virtual void SetOnFileDropped(std::function<void(const std::string& fileName)> onDrop) = 0;

  // Appends a top-level menu to the menu bar.
  virtual Menu& AddMenu(const std::string& caption) = 0;
  virtual ImageView& Image() = 0;
  virtual StatusField& Status() = 0;
  virtual ListPanel& CardList() = 0;  // beside the image control
};

// Work done off the window's thread, one piece at a time, so the window
// stays responsive: Start runs `work` on a thread of its own, then `done`
// inside the message loop on the window's thread. `work` must touch no
// window object. Destroying the worker waits for work still running and
// drops its `done`.
class Worker {
 public:
  virtual ~Worker() = default;
  // Refused (false) while earlier work has not yet had its `done` run.
  virtual bool Start(std::function<void()> work, std::function<void()> done) = 0;
  virtual bool Busy() const = 0;
};

class Application {
 public:
  virtual std::unique_ptr<Worker> NewWorker() = 0;
  virtual ~Application() = default;
  // Handles the window's pending events from inside a long loop so that it
  // repaints. Cheap: it may be called once per row or segment of work.
  virtual void ProcessPendingEvents() = 0;
  // Runs the message loop until the main window closes; returns the exit code.
  virtual int Run() = 0;
  // Shows the text of an error raised in a handler (through Dialogs()).
  virtual void ShowError(const std::string& text) = 0;
  virtual DialogProvider& Dialogs() = 0;
  // The settings kept between runs.
  virtual SettingsStore& Settings() = 0;
  // Puts another store in place (not owned); nullptr restores the platform's.
  virtual void SetSettings(SettingsStore* settings) = 0;
  virtual void SetClipboardText(const std::string& text) = 0;
  // Puts other dialogs in place (not owned); nullptr restores the platform's.
  virtual void SetDialogs(DialogProvider* dialogs) = 0;
};

}  // namespace tessaro::ui
