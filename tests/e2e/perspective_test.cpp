// Photos of a card taken at a slant (tessaro-punch --tilt), some with an
// object over one of the card's edges or an edge worn a little, read by
// tessaro-read as a user runs it. The holes' own projective map may place the
// cells where the straightening by the edges left the lattice off; whatever
// it does, a photo is read exactly with status 0 or its doubt is reported:
// never a wrong text with status 0.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "testsupport/import_fixture.h"
#include "testsupport/program_folder.h"
#include "testsupport/read_back.h"

namespace tessaro {
namespace {

using testing::ProgramRun;

const char* const kText = "HELLO WORLD 0123456789 THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 12345";

// The card in the middle of a page 20 mm larger each way, photographed
// 300 mm over it (colour JPEG, a little blur and noise).
constexpr const char* kPhoto =
    "--page 227x123 --colour --blur 0.6 --noise 3 --format jpeg --text '"
    "HELLO WORLD 0123456789 THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 12345'";

struct Photo {
  const char* name;
  const char* args;  // besides kPhoto
  bool exact;        // read exactly with status 0 (else: either that or doubt reported)
};

const Photo kPhotos[] = {
    {"Keystoned", "--dpi 100 --tilt 20,-10", true},
    // A dark object over the bottom edge: the straightening takes its rim
    // for the card's edge, and the holes fall off any affine grid.
    {"BottomEdgeHidden", "--dpi 100 --tilt 15,15 --cover 0,98,227,123 --cover-tone 30", false},
    // Half of the bottom edge worn 0.6 mm: the straightened lattice is a
    // little off and the outline placed the grid a column off.
    {"EdgeWorn", "--dpi 100 --tilt 25,0 --cover 120,96.17,170,123 --cover-tone 45", false},
    // An object over the left part of the bottom edge, at 300 dpi: a grid a
    // column off whose holes beyond its last column are all that tells.
    {"GridAColumnOff", "--dpi 300 --tilt 0,20 --cover 0,100,120,123 --cover-tone 30", false},
};

class Perspective : public testing::ProgramFolder {};

TEST_F(Perspective, PhotosAreReadExactlyOrReported) {
  for (const Photo& p : kPhotos) {
    SCOPED_TRACE(p.name);
    const std::string path = File(std::string(p.name) + ".jpg").string();
    const ProgramRun punched = Run("tessaro-punch", std::string(kPhoto) + " " + p.args + " " + path);
    ASSERT_EQ(punched.status, 0) << punched.err;
    const ProgramRun read =
        Run("tessaro-read", "--code-table " + testing::CodeTablePath() + " --json " + path);
    std::string text;
    std::istringstream lines(read.out);
    for (std::string line; std::getline(lines, line);) {
      const auto card = nlohmann::json::parse(line);
      if (card.contains("text")) text = card["text"].get<std::string>();
    }
    const bool right = text == testing::Pad72(kText);
    if (p.exact) {
      EXPECT_TRUE(right) << text;
      EXPECT_EQ(read.status, 0) << read.err;
    } else if (!right) {
      EXPECT_NE(read.status, 0) << "wrong text with status 0: " << text;
    }
  }
}

}  // namespace
}  // namespace tessaro
