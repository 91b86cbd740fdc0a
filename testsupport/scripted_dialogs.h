// Test double for the program's dialogs: the open dialog answers from a
// script of queued answers (a confirmed file name or a cancel) and every box
// is recorded instead of shown. An Execute with nothing queued counts as a
// cancel. No window library is involved.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "window/ui.h"

namespace tessaro::ui {

class ScriptedOpenDialog final : public OpenPictureDialog {
 public:
  void QueueConfirm(std::string fileName) { answers_.emplace_back(std::move(fileName)); }
  void QueueCancel() { answers_.emplace_back(std::nullopt); }

  bool Execute() override {
    ++executeCount_;
    if (answers_.empty()) return false;
    std::optional<std::string> answer = std::move(answers_.front());
    answers_.pop_front();
    if (!answer) return false;
    fileName_ = std::move(*answer);
    return true;
  }
  std::string FileName() const override { return fileName_; }
  void SetFolder(const std::string& folder) override { folder_ = folder; }
  // The folder the dialog was last told to start in.
  const std::string& Folder() const { return folder_; }

  int ExecuteCount() const { return executeCount_; }
  size_t PendingAnswers() const { return answers_.size(); }

 private:
  std::deque<std::optional<std::string>> answers_;
  std::string fileName_;
  std::string folder_;
  int executeCount_ = 0;
};

class ScriptedDialogs final : public DialogProvider {
 public:
  struct Box {
    std::string text;
    std::string caption;
  };

  OpenPictureDialog& OpenDialog() override { return open_; }
  ScriptedOpenDialog& Open() { return open_; }

  void ShowMessageBox(const std::string& text, const std::string& caption) override {
    messageBoxes_.push_back({text, caption});
  }
  void ShowErrorBox(const std::string& text) override { errorBoxes_.push_back(text); }

  // Save dialogs answer from their own script; nothing queued is a cancel.
  void QueueSave(std::string fileName) { saves_.emplace_back(std::move(fileName)); }
  bool AskSaveFileName(const std::string& caption, const std::string&,
                       std::string& fileName) override {
    saveCaptions_.push_back(caption);
    if (saves_.empty()) return false;
    fileName = std::move(saves_.front());
    saves_.pop_front();
    return true;
  }
  const std::vector<std::string>& SaveCaptions() const { return saveCaptions_; }

  // Folder dialogs too; nothing queued is a cancel. The folder each one
  // started at is recorded.
  void QueueFolder(std::string folder) { folders_.emplace_back(std::move(folder)); }
  bool AskFolder(const std::string&, std::string& folder) override {
    folderStarts_.push_back(folder);
    if (folders_.empty()) return false;
    folder = std::move(folders_.front());
    folders_.pop_front();
    return true;
  }
  const std::vector<std::string>& FolderStarts() const { return folderStarts_; }

  const std::vector<Box>& MessageBoxes() const { return messageBoxes_; }
  const std::vector<std::string>& ErrorBoxes() const { return errorBoxes_; }

 private:
  ScriptedOpenDialog open_;
  std::vector<Box> messageBoxes_;
  std::vector<std::string> errorBoxes_;
  std::deque<std::string> saves_;
  std::vector<std::string> saveCaptions_;
  std::deque<std::string> folders_;
  std::vector<std::string> folderStarts_;
};

}  // namespace tessaro::ui
