// What the window keeps between runs, in a settings store of the test's own:
// the recent files (Open, a drop, the list itself) and folders, newest
// first and without repeats, shown in the File menu and opened from it; the
// folder Open's dialog starts in; all of it there again for the next window.
#include <filesystem>

#include "form_fixture.h"

namespace tessaro {
namespace {

using test::FormTest;
using test::Pad72;

constexpr double kDpi = 100.0;

class RecentTest : public FormTest {
 protected:
  std::string Page(const std::string& path, const std::string& line) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    return WritePage(path, punch::DeckPage({Pad72(line)}, kDpi));
  }
  static std::string Absolute(const std::string& path) {
    return std::filesystem::absolute(path).lexically_normal().string();
  }
  std::vector<std::string> Shown(const std::vector<ui::MenuItem*>& items) {
    std::vector<std::string> captions;
    for (const ui::MenuItem* item : items)
      if (item->Visible()) captions.push_back(item->Caption());
    return captions;
  }
};

TEST_F(RecentTest, FilesAndFoldersOpenedAreRememberedAndOpenAgain) {
  const std::string a = Page("a/one.bmp", "ONE"), b = Page("b/two.bmp", "TWO");
  EXPECT_TRUE(Shown(form->RecentFileItems).empty());
  EXPECT_FALSE(form->RecentFiles1.Enabled());
  OpenFile(a);
  OpenFile(b);
  OpenFile("b/missing.bmp");  // never opened: not remembered
  EXPECT_EQ(form->RecentFiles(), (std::vector<std::string>{Absolute(b), Absolute(a)}));
  EXPECT_EQ(Shown(form->RecentFileItems),
            (std::vector<std::string>{"&1 two.bmp  (" + Absolute("b") + ")",
                                      "&2 one.bmp  (" + Absolute("a") + ")"}));
  // Open's dialog starts where the last file opened lies.
  dialogs.Open().QueueCancel();
  form->Open1.Click();
  EXPECT_EQ(dialogs.Open().Folder(), Absolute("b"));

  // Chosen from the menu: opened, and first in the list again.
  form->RecentFileItems[1]->Click();
  FinishWork();
  EXPECT_EQ(form->ScanFileName, Absolute(a));
  EXPECT_TRUE(form->Process1.Enabled());
  EXPECT_EQ(form->RecentFiles(), (std::vector<std::string>{Absolute(a), Absolute(b)}));

  // A folder opened is remembered; chosen from its menu it opens again.
  dialogs.QueueFolder("b");
  form->OpenFolder1.Click();
  FinishWork();
  ASSERT_EQ(form->FolderPictures().size(), 1u);
  EXPECT_EQ(form->RecentFolders(), (std::vector<std::string>{Absolute("b")}));
  OpenFile(a);  // leaves the folder
  EXPECT_TRUE(form->FolderPictures().empty());
  form->RecentFolderItems[0]->Click();
  FinishWork();
  EXPECT_EQ(form->FolderPictures().size(), 1u);

  // At most kRecentCount, the oldest dropped.
  for (size_t i = 0; i < TForm1::kRecentCount; ++i)
    OpenFile(Page("c/" + std::to_string(i) + ".bmp", "MANY"));
  EXPECT_EQ(form->RecentFiles().size(), TForm1::kRecentCount);
  EXPECT_EQ(form->RecentFiles().front(), Absolute("c/" + std::to_string(TForm1::kRecentCount - 1) + ".bmp"));

  // The next window finds them all.
  form.reset();
  window.reset();
  window = std::make_unique<qt::QtMainWindow>(test::App());
  form = std::make_unique<TForm1>(test::App(), *window, console);
  EXPECT_EQ(form->RecentFiles().size(), TForm1::kRecentCount);
  EXPECT_EQ(Shown(form->RecentFileItems).size(), TForm1::kRecentCount);
  EXPECT_EQ(Shown(form->RecentFolderItems).size(), 1u);
  dialogs.Open().QueueCancel();
  form->Open1.Click();
  EXPECT_EQ(dialogs.Open().Folder(), Absolute("c"));
}

}  // namespace
}  // namespace tessaro
