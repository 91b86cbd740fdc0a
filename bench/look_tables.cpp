// Prints how the reader fares on pictures as people take them, read as
// tessaro-read reads them (the import, no option given). Figures, not a test.
//
// 1. "lids": light cards on a light ground, where a hole is only a little
//    lighter than the card (a cream or yellow card under a white lid, holes
//    that show the lid pressed on the card, light falling off across the
//    page), a card on a light box, and the plain black ground for
//    comparison; at 150 and 300 dpi (lids600: some at 600 dpi too).
// 2. "keystone": photos of a card with the camera tilted over it, several
//    angles both ways, at 100, 150 and 300 dpi (colour JPEG).
//
// Each picture holds one card of known text. Columns: pictures; exact (the
// text, exit status 0); false alarm (the text right but doubt reported);
// wrong+rep (a wrong text, doubt reported); refused (no text: no card, the
// fit gate, ...; reported); SILENT (a wrong text with no doubt: the goal is
// none).
//
// Every picture is read by the tessaro-read program (another build's with
// READER, to measure before and after a change on the same pictures).
//
// Usage: look_tables [lids|lids600|keystone|all [verbose|quiet [READER]]]
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "punch/scene.h"
#include "testsupport/read_back.h"

using namespace tessaro;
using namespace tessaro::testing;

namespace {

bool verbose = false;
bool all600 = false;  // the lids at 600 dpi too (slow)
// The reader program run on every picture.
std::string reader = std::string(TESSARO_BINARY_DIR) + "/bin/tessaro-read";

struct Tally {
  int pictures = 0, exact = 0, falseAlarm = 0, wrongReported = 0, refused = 0, silent = 0;
  std::map<std::string, int> reasons;  // of false alarms and wrong readings
};

const std::string kLetters = AllCharactersLine();
const std::string kNumbers = Pad72("0123456789 31415926 27182818 1414 1732 2236 000111222333");
const std::string kShort = Pad72("      CALL EXIT");

// Reads the picture with the reader program (its exit status says whether
// doubt was reported) and counts it.
void Count(const std::string& path, const std::string& expected, const std::string& label,
           Tally& t) {
  const std::string command = "'" + reader + "' --code-table '" + CodeTablePath() +
                              "' --json '" + path + "' 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run " + reader);
  std::string out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = ::pclose(pipe);
  const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  ++t.pictures;
  std::vector<nlohmann::json> objects;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) objects.push_back(nlohmann::json::parse(line));
  int texts = 0;
  std::string text, why;
  nlohmann::json card;
  for (const auto& o : objects) {
    if (o.contains("text") && o["text"].is_string()) {
      ++texts;
      text = o["text"].get<std::string>();
      card = o;
    }
  }
  const auto reasons = [&] {
    std::string r;
    if (card.is_null()) return r;
    if (!card["orientation_sure"].get<bool>()) r += "orientation not sure; ";
    if (!card["doubtful_columns"].empty()) r += "doubtful columns; ";
    if (!card["unknown_columns"].empty()) r += "unknown columns; ";
    return r;
  };
  if (texts == 0) {
    ++t.refused;
    why = objects.empty() || !objects[0].contains("error") ? "no card"
                                                           : objects[0]["error"].get<std::string>();
  } else if (texts == 1 && text == expected) {
    if (exitStatus == 0) {
      ++t.exact;
    } else {
      ++t.falseAlarm;
      why = reasons();
    }
  } else if (exitStatus != 0) {
    ++t.wrongReported;
    why = "wrong: " + reasons();
  } else {
    ++t.silent;
    why = "SILENT";
  }
  if (!why.empty()) {
    // Keep the reason's words, not its figures.
    std::string kind;
    for (char ch : why)
      if (!(ch >= '0' && ch <= '9') && ch != '.') kind += ch;
    ++t.reasons[kind.substr(0, 70)];
    if (verbose) {
      // Kept for a closer look, named by the case.
      std::string name = label;
      for (char& ch : name)
        if (ch == ' ' || ch == ',' || ch == ':' || ch == '/') ch = '-';
      const std::filesystem::path kept = std::filesystem::temp_directory_path() /
                                         ("look-" + std::to_string(::getpid()) + "-" + name +
                                          "-" + std::to_string(t.pictures) +
                                          std::filesystem::path(path).extension().string());
      std::filesystem::copy_file(path, kept, std::filesystem::copy_options::overwrite_existing);
      std::printf("    %s: %s (%s)\n", label.c_str(), why.c_str(), kept.c_str());
    }
  }
}

void PrintHeader(const char* title) {
  std::printf("== %s ==\n", title);
  std::printf("%-46s %4s %6s %6s %6s %9s %8s %7s\n", "look", "dpi", "pics", "exact", "false",
              "wrong+rep", "refused", "SILENT");
}

void PrintTally(const std::string& name, double dpi, const Tally& t) {
  std::printf("%-46s %4.0f %6d %6d %6d %9d %8d %7d\n", name.c_str(), dpi, t.pictures, t.exact,
              t.falseAlarm, t.wrongReported, t.refused, t.silent);
  for (const auto& [reason, n] : t.reasons) std::printf("      %3d x %s\n", n, reason.c_str());
}

struct LidLook {
  const char* name;
  punch::SceneLook scene;
  bool colour = false;
  bool at600 = false;  // 600 dpi too (slow to render)
};

punch::SceneLook Lid(double card, double ground, double hole = -1.0, double left = 1.0,
                     double top = 1.0) {
  punch::SceneLook s;
  s.cardTone = card;
  s.groundTone = ground;
  s.holeTone = hole;
  s.lightLeft = left;
  s.lightTop = top;
  return s;
}

void LidTable() {
  PrintHeader("Light cards on a light ground (grey PNG, blur 0.6, noise 2)");
  std::vector<LidLook> looks = {
      {"black ground 205/45", Lid(205, 45), false, true},
      {"white lid 226/240", Lid(226, 240), false, true},
      {"white lid, 6 levels: 234/240", Lid(234, 240)},
      {"lid shows in the holes: 226/240, holes 234", Lid(226, 240, 234)},
      {"lid shows in the holes: 226/240, holes 231", Lid(226, 240, 231), false, true},
      {"uneven light: 226/240, 0.8 left, 0.9 top", Lid(226, 240, -1, 0.8, 0.9)},
      {"uneven, holes 232: 226/240, 0.85 left", Lid(226, 240, 232, 0.85)},
      {"light box, thin card 170/245", Lid(170, 245)},
      {"light box, uneven: 60/240, 0.6 left", Lid(60, 240, -1, 0.6)},
      {"black ground, uneven: 205/45, 0.6 left", Lid(205, 45, -1, 0.6)},
  };
  LidLook yellow{"yellow card (colour) 230/245, holes 238", Lid(230, 245, 238), true};
  yellow.scene.cardYellow = 0.45;
  looks.push_back(yellow);
  for (const LidLook& look : looks) {
    for (double dpi : {150.0, 300.0, 600.0}) {
      if (dpi == 600.0 && !(all600 && look.at600)) continue;
      Tally t;
      for (const std::string* text : {&kLetters, &kShort}) {
        for (double turn : {0.0, 1.5}) {
          const punch::PageSpec page = OneCard(*text, dpi, turn);
          punch::PictureSpec spec;
          spec.format = punch::PictureFormat::Png;
          spec.look.grey = !look.colour;
          spec.look.colour = look.colour;
          spec.look.blurPx = 0.6 * dpi / 150.0;
          spec.look.noise = 2.0;
          spec.look.seed = static_cast<uint32_t>(7 + turn * 10);
          const punch::CoverageImage outline = punch::RenderCoverage(punch::UnpunchedPage(page));
          const auto path = std::filesystem::temp_directory_path() /
                            ("tessaro-look-table-" + std::to_string(::getpid()) + ".png");
          punch::WriteFileBytes(path.string(), punch::EncodeScene(punch::RenderCoverage(page),
                                                                  look.scene, spec, &outline));
          Count(path.string(), *text,
                std::string(look.name) + " " + std::to_string(static_cast<int>(dpi)) + " dpi",
                t);
          std::filesystem::remove(path);
        }
      }
      PrintTally(look.name, dpi, t);
    }
  }
  std::printf("\n");
}

void KeystoneTable() {
  PrintHeader("Photos with the camera tilted 300 mm over the card (colour JPEG)");
  struct Tilt {
    double x, y;
  };
  const Tilt tilts[] = {{8, 0}, {15, 0}, {25, 0}, {-20, 0}, {0, 15}, {0, 25}, {15, 15}, {20, -10}};
  for (const Tilt& tilt : tilts) {
    for (double dpi : {100.0, 150.0, 300.0}) {
      Tally t;
      for (const std::string* text : {&kLetters, &kNumbers}) {
        punch::PageSpec page = OneCard(*text, dpi);
        page.widthMm += 40;
        page.heightMm += 40;
        page.cards[0].centreXmm = page.widthMm / 2;
        page.cards[0].centreYmm = page.heightMm / 2;
        punch::Camera camera;
        camera.distanceMm = 300.0;
        camera.tiltXDeg = tilt.x;
        camera.tiltYDeg = tilt.y;
        punch::PictureSpec spec;
        spec.format = punch::PictureFormat::Jpeg;
        spec.look.colour = true;
        spec.look.blurPx = 0.6;
        spec.look.noise = 3.0;
        spec.look.seed = 5;
        const auto path = std::filesystem::temp_directory_path() /
                            ("tessaro-keystone-table-" + std::to_string(::getpid()) + ".jpg");
        punch::WriteFileBytes(path.string(), punch::EncodeScene(punch::PhotographPage(page, camera),
                                                                punch::SceneLook{}, spec));
        char label[64];
        std::snprintf(label, sizeof label, "tilt %g,%g %g dpi", tilt.x, tilt.y, dpi);
        Count(path.string(), *text, label, t);
        std::filesystem::remove(path);
      }
      char name[64];
      std::snprintf(name, sizeof name, "tilt %g, %g degrees", tilt.x, tilt.y);
      PrintTally(name, dpi, t);
    }
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string part = argc > 1 ? argv[1] : "all";
  verbose = argc > 2 && std::string(argv[2]) == "verbose";
  all600 = part == "lids600";
  if (argc > 3) reader = argv[3];
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (part == "all" || part == "lids" || part == "lids600") LidTable();
  if (part == "all" || part == "keystone") KeystoneTable();
  return 0;
}
