#pragma once

#include <chrono>
#include <string>
#include <vector>

// Runs a program with a fixed argument list (no shell, so nothing read from anywhere can become
// part of a command) and collects what it prints. The program is named by its absolute path and
// gets only the environment given, so the caller's PATH and loader variables decide nothing.
// It runs in a process group of its own; whatever way the run ends, that group is killed and
// the program reaped before RunProgram returns.
struct ChildResult {
  bool started = false;    // false: the program could not be run (error says why)
  bool timedOut = false;   // it was killed after the time allowed
  int exitCode = -1;       // its exit status, -1 when it ended by a signal or was killed
  std::string out;
  std::string err;
  std::string error;       // set when the run failed for a reason of its own (not the exit code)
  bool Succeeded() const { return started && !timedOut && error.empty() && exitCode == 0; }
};

// argv[0] is the program's absolute path; environment holds "NAME=value" entries.
ChildResult RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                       std::chrono::milliseconds timeout);
