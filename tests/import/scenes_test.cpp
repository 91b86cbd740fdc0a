// End to end: cards in the settings people photograph and scan them in (the
// card cropped tight, a white frame, a cream card on a white lid, ruled
// printing, a light box, light from one side, ...), rendered with known
// text, read back through the import and the real pipeline with no option
// given: every text must come out exactly.
#include "testsupport/scenes.h"

#include <gtest/gtest.h>

#include "testsupport/import_fixture.h"

namespace tessaro {
namespace {

using namespace testing;

struct SceneCase {
  const char* kind;
  const char* candidate;  // the threshold candidate expected to win; "" any
};

const SceneCase kSceneCases[] = {
    {"cropped-tight", "otsu"},     {"white-frame", "otsu"},
    {"cream-on-white-lid", ""},    {"ruled-form", ""},
    {"light-box-margin", ""},      {"uneven-light", "adaptive"},
    {"low-resolution-43", "otsu"}, {"two-page-tiff", "otsu"},
    {"perspective-10", ""},        {"perspective-20", ""},
    {"perspective-25", ""},        {"perspective-25-side", ""},
};

void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.kind; }

std::string Texts(int page) {
  return page == 0 ? AllCharactersLine() : Pad72("      PAGE TWO OF THE SCAN 0123456789");
}

class Scenes : public ::testing::TestWithParam<SceneCase> {};

TEST_P(Scenes, ReadExactlyWithoutOptions) {
  const SceneCase& c = GetParam();
  int pages = 1;
  for (const SceneKind& k : SceneKinds())
    if (std::string(k.name) == c.kind) pages = k.pages;
  std::vector<std::string> texts;
  for (int p = 0; p < pages; ++p) texts.push_back(Texts(p));
  TempFolder folder;
  const std::string path = folder.File("scene.picture");
  WriteScene(c.kind, path, texts, 150.0);

  const FileReading r = ReadFile(path);
  ASSERT_TRUE(r.failures.empty()) << r.failures[0].first << "\n" << r.console;
  EXPECT_EQ(r.Texts(), texts) << r.console;
  ASSERT_TRUE(r.import.has_value());
  EXPECT_TRUE(r.import->report.cardShaped);
  if (*c.candidate) {
    EXPECT_EQ(r.import->report.candidate, c.candidate) << r.console;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, Scenes, ::testing::ValuesIn(kSceneCases), [](const auto& info) {
  std::string name = info.param.kind;
  for (char& ch : name)
    if (ch == '-') ch = '_';
  return name;
});

}  // namespace
}  // namespace tessaro
