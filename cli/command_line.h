// The programs' command lines: a bad one ends with exit status 2 (as the
// README lists), after CLI11's message, which names the option; --help ends
// with 0. Header-only, for the programs' main files (they link CLI11).
#pragma once

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

namespace tessaro {

inline constexpr int kBadCommandLine = 2;

// A file size limit (ulimit -f) makes a write fail with an error that the
// atomic writer reports, instead of ending the process by a signal.
inline void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

// A number option that must be finite: "nan" and "inf" parse as numbers and
// pass every range check, so they are refused by name. Text that is no
// number at all is left to the option's own conversion, which names it.
inline const CLI::Validator kFiniteNumber(
    [](std::string& text) -> std::string {
      try {
        if (!std::isfinite(std::stod(text))) return "not a finite number: " + text;
      } catch (const std::exception&) {
      }
      return {};
    },
    "", "finite");

// Standard output flushed and checked at the end of a program: a full disk or
// a closed pipe (SIGPIPE ignored) is an error of the run, reported on
// standard error, never exit status 0. Returns the status to exit with.
inline int FinishStandardOutput(const char* program, int status, int failedStatus) {
  errno = 0;
  std::cout.flush();
  if (std::cout) return status;
  const int err = errno;
  std::cerr << program << ": standard output: "
            << (err != 0 ? std::strerror(err) : "input/output error") << '\n';
  return std::max(status, failedStatus);
}

// Parses; nothing when the program is to go on, else its exit status.
inline std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv) {
  try {
    app.parse(argc, argv);
    return std::nullopt;
  } catch (const CLI::Success& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr) {
      std::cerr << "(a file whose name begins with \"-\" is given after \"--\", or as ./-name)\n";
    }
    return kBadCommandLine;
  }
}

}  // namespace tessaro
