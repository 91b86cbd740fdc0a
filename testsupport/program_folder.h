// A test that runs the programs as a user runs them, in a folder of its own
// (removed after the test): the built programs by name, their standard
// output and error caught in files of that folder.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace tessaro::testing {

struct ProgramRun {
  int status;
  std::string out, err;
};

inline std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ProgramFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("tessaro-programs-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path File(const std::string& name) const { return dir_ / name; }

  // program: a program of the build's bin folder; arguments as a shell takes them.
  ProgramRun Run(const std::string& program, const std::string& arguments) const {
    const std::filesystem::path out = File("run.out"), err = File("run.err");
    const std::string command = std::string(TESSARO_BINARY_DIR) + "/bin/" + program + " " +
                                arguments + " >" + out.string() + " 2>" + err.string();
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(out), Slurp(err)};
  }

  std::filesystem::path dir_;
};

}  // namespace tessaro::testing
