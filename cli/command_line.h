// The programs' command lines: a bad one ends with exit status 2 (as the
// README lists), after CLI11's message, which names the option; --help ends
// with 0. Header-only, for the programs' main files (they link CLI11).
#pragma once

#include <CLI/CLI.hpp>
#include <csignal>
#include <iostream>
#include <optional>

namespace tessaro {

inline constexpr int kBadCommandLine = 2;

// A file size limit (ulimit -f) makes a write fail with an error that the
// atomic writer reports, instead of ending the process by a signal.
inline void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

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
