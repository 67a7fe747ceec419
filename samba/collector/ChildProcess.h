#pragma once

#include <chrono>
#include <string>
#include <vector>

// Runs a program with a fixed argument list (no shell, so nothing read from anywhere can become
// part of a command), found on PATH, and collects what it prints.
struct ChildResult {
  bool started = false;    // false: the program could not be run (error says why)
  bool timedOut = false;   // it was killed after the time allowed
  int exitCode = -1;       // its exit status, -1 when it ended by a signal
  std::string out;
  std::string err;
  std::string error;
};

ChildResult RunProgram(const std::vector<std::string>& argv, std::chrono::milliseconds timeout);
