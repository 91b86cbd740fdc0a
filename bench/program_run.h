// Runs of our programs from a benchmark, as a user runs them: standard
// output and error dropped; the run's wall time, its processor time and the
// peak of its resident memory (of the program alone, from wait4).
//
// A child's peak counts the pages of the process it was forked from, and a
// benchmark that has rendered pages is large; so the programs are started by
// a launcher process forked when the runner is made, at the start of main
// while the benchmark is still small.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace tessaro::bench {

struct ProgramRun {
  double seconds = 0.0;     // wall time
  double cpuSeconds = 0.0;  // user and system time
  double peakMb = 0.0;
  int status = -1;  // exit status; -1 when it did not exit normally or could not start
};

class ProgramRunner {
 public:
  ProgramRunner() {
    int request[2], answer[2];
    if (::pipe(request) != 0 || ::pipe(answer) != 0) return;
    launcher_ = ::fork();
    if (launcher_ == 0) {
      ::close(request[1]);
      ::close(answer[0]);
      Serve(request[0], answer[1]);
      std::_Exit(0);
    }
    ::close(request[0]);
    ::close(answer[1]);
    toLauncher_ = request[1];
    fromLauncher_ = answer[0];
  }
  ~ProgramRunner() {
    if (launcher_ <= 0) return;
    ::close(toLauncher_);  // the launcher ends at the end of its requests
    ::close(fromLauncher_);
    ::waitpid(launcher_, nullptr, 0);
  }
  ProgramRunner(const ProgramRunner&) = delete;
  ProgramRunner& operator=(const ProgramRunner&) = delete;

  ProgramRun Run(const std::string& program, const std::vector<std::string>& arguments) {
    if (launcher_ <= 0) return {};
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    const auto count = static_cast<uint32_t>(words.size());
    bool sent = WriteAll(toLauncher_, &count, sizeof count);
    for (const std::string& w : words) {
      const auto size = static_cast<uint32_t>(w.size());
      sent = sent && WriteAll(toLauncher_, &size, sizeof size) &&
             WriteAll(toLauncher_, w.data(), w.size());
    }
    ProgramRun run;
    if (!sent || !ReadAll(fromLauncher_, &run, sizeof run)) return {};
    return run;
  }

 private:
  static bool WriteAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
      const ssize_t n = ::write(fd, p, size);
      if (n <= 0) return false;
      p += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }
  static bool ReadAll(int fd, void* data, size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
      const ssize_t n = ::read(fd, p, size);
      if (n <= 0) return false;
      p += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }

  static void Serve(int in, int out) {
    for (;;) {
      uint32_t count = 0;
      if (!ReadAll(in, &count, sizeof count)) return;
      std::vector<std::string> words(count);
      for (std::string& w : words) {
        uint32_t size = 0;
        if (!ReadAll(in, &size, sizeof size)) return;
        w.resize(size);
        if (!ReadAll(in, w.data(), size)) return;
      }
      const ProgramRun run = Start(words);
      if (!WriteAll(out, &run, sizeof run)) return;
    }
  }

  static ProgramRun Start(std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) return {};
    if (pid == 0) {
      std::FILE* null = std::fopen("/dev/null", "w");
      if (null) {
        ::dup2(fileno(null), 1);
        ::dup2(fileno(null), 2);
      }
      ::execv(argv[0], argv.data());
      std::_Exit(127);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    ProgramRun run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    run.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }

  pid_t launcher_ = -1;
  int toLauncher_ = -1, fromLauncher_ = -1;
};

}  // namespace tessaro::bench
