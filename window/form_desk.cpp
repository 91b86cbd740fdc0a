// What every desktop program has: Ctrl+O opens, Ctrl+S saves the cards
// where and as they were saved last (else asks as Save text does), Ctrl+Q
// quits, F1 shows a short help and Help > About the version; the caption
// names the file open.
#include <cmath>
#include <filesystem>

#include "window/form.h"

#ifndef TESSARO_VERSION
#error "TESSARO_VERSION is set by the build"
#endif

namespace tessaro {

namespace {

// Connects the desk menu items to shortcuts and handlers, and builds the window's caption from the
// picture's name and zoom. Handlers do their work through RunCommand. Save depends on savedAs_ and
// savedName_, which WriteText and WriteJson set once the lines are written, so a first save goes
// by way of the Save text dialog.
constexpr const char* kProgramName = "Tessaro";

// The literals join into one string, so lines break only at "\n". The keys are spelled out by
// hand: a shortcut changed in a SetUp method must be changed here too.
constexpr const char* kHelpText =
    "Tessaro reads pictures of IBM 80-column punched cards.\n\n"
    "File > Open (Ctrl+O): a picture of cards (BMP, PNG, TIFF, JPEG, PNM).\n"
    "File > Open folder (Ctrl+Shift+O): its pictures; Page Down and Page Up\n"
    "  open the next and the previous one; Edit > Read all pictures lists\n"
    "  every card of the folder, the deck the saves then write.\n"
    "Edit > Process: finds the cards in it.\n"
    "Edit > Read all cards: reads every card into the list beside the picture;\n"
    "  a line marked ? has doubtful columns, ! is to be scanned again.\n"
    "Edit > Select, then a click on a card: reads that card.\n"
    "File > Save text, Save JSON: writes the cards read; Save (Ctrl+S) writes\n"
    "  them again where they were saved last.\n"
    "Correct: a column cursor on the card chosen (arrows, Ctrl+G, F3); a\n"
    "  character typed sets the column; Ctrl+P: a row key (0-9, - for 11,\n"
    "  & for 12) punches or clears one cell. Ctrl+Z, Ctrl+Y: undo, redo.\n"
    "Edit > Copy (Ctrl+C): the chosen card's text; Copy all: every card's.\n"
    "View: fit, 100 %, zoom in and out (Ctrl and the mouse wheel).\n"
    "Esc stops the work running. Ctrl+Q quits.";

}  // namespace

void TForm1::SetUpDesk() {
  Open1.SetShortcuts({"Ctrl+O"});
  Save1.SetShortcuts({"Ctrl+S"});
  Exit1.SetShortcuts({"Ctrl+Q"});
  HelpText1.SetShortcuts({"F1"});
  Save1.SetOnClick([this] { Save1Click(); });
  HelpText1.SetOnClick([this] { HelpText1Click(); });
  About1.SetOnClick([this] { About1Click(); });
}

// Reads ScanFileName and the zoom afresh, so it has to be called after either changes;
// ShowDeckPicture sets read_ and ScanFileName first.
void TForm1::ShowFileInCaption() {
  if (!read_) return;  // no picture open: the caption stays
  const std::string name = std::filesystem::path(ScanFileName).filename().string();
  // Rounded, not cut off: a zoom of 0.29 times 100 falls just below 29 in floating point and would
  // show as 28 %.
  const std::string zoom = std::to_string(std::lround(Image1.Zoom() * 100)) + " %";
  Form1.SetCaption(name.empty() ? kProgramName
                                : name + " (" + zoom + ") - " + kProgramName);
}

void TForm1::Save1Click() {
  // SaveText1Click has its own RunCommand, so it is called outside the one below.
  if (savedAs_ == SavedAs::Nothing) {
    SaveText1Click();
    return;
  }
  RunCommand([this] {
    // With no cards, returning here keeps the earlier file from being replaced by an empty one.
    if (KeptCards.empty()) return;
    if (savedAs_ == SavedAs::Json)
      WriteJson(savedName_);
    else
      WriteText(savedName_);
  });
}

void TForm1::HelpText1Click() {
  RunCommand([this] { app_.Dialogs().ShowMessageBox(kHelpText, "Help"); });
}

void TForm1::About1Click() {
  RunCommand([this] {
    app_.Dialogs().ShowMessageBox(std::string(kProgramName) + " " + TESSARO_VERSION +
                                      "\nReads pictures of IBM 80-column punched cards.",
                                  "About");
  });
}

}  // namespace tessaro
