#pragma once

// Drives the stand-in netapi32.dll from a test program that has it loaded in its own process.
// The exports are found at run time, so a test needs no link-time dependency on the stand-in;
// the structures below are shared with the DLL and keep a plain C layout.

#include <windows.h>

#include <cstdint>
#include <string>

extern "C" {

struct StandinCallStats {
  std::uint32_t calls;          // since the DLL was loaded or the last StandinReset
  std::uint32_t inside;         // calls in progress now, e.g. waiting out a delay
  std::uint32_t lastLevel;
  std::uint32_t lastPrefMaxLen;
  std::uint32_t lastServerNull;      // 1 when the last call passed no server name
  std::uint32_t lastFirstFilterNull; // client name (sessions), base path (files); 1 for shares
  std::uint32_t lastUserNull;        // user name (sessions, files); 1 for shares
  std::uint32_t lastResumeNull;      // 1 when the last call passed no resume handle
  std::uint32_t lastResumeIn;        // the resume handle's value when the last call began
  std::uint32_t lastStatus;
  std::uint32_t lastEntriesRead;
};

struct StandinStats {
  std::uint32_t buffersOutstanding;  // handed out and not yet freed; StandinReset keeps it
  std::uint32_t buffersHandedOut;
  std::uint32_t buffersFreed;
  std::uint32_t freesOfNull;
  std::uint32_t freesOfUnknown;      // pointers the stand-in never handed out (left alone)
  std::uint32_t scenarioLinesIgnored;  // malformed lines in the scenario of the last call
};

}  // extern "C"

enum class StandinFunction : int { NetSessionEnum = 0, NetFileEnum = 1, NetShareEnum = 2 };

class StandinControl {
 public:
  StandinControl() {
    const HMODULE module = GetModuleHandleA("netapi32.dll");
    if (module == nullptr) return;
    m_setScenario = find<SetScenarioFn>(module, "StandinSetScenario");
    m_reset = find<ResetFn>(module, "StandinReset");
    m_callStats = find<CallStatsFn>(module, "StandinGetCallStats");
    m_stats = find<StatsFn>(module, "StandinGetStats");
    m_actions = find<ActionsFn>(module, "StandinGetActions");
  }

  // False when the process has the system's netapi32.dll (or none) rather than the stand-in.
  bool loaded() const {
    return m_setScenario != nullptr && m_reset != nullptr && m_callStats != nullptr &&
           m_stats != nullptr;
  }

  // Scenario text in the file format; it replaces the scenario file until reset().
  void setScenario(const std::string& utf8) const {
    if (loaded()) m_setScenario(utf8.c_str());
  }

  // Back to the scenario file; call statistics start again from zero; delayed calls return.
  void reset() const {
    if (loaded()) m_reset();
  }

  StandinCallStats calls(StandinFunction function) const {
    StandinCallStats out{};
    if (loaded()) m_callStats(static_cast<int>(function), &out);
    return out;
  }

  StandinStats stats() const {
    StandinStats out{};
    if (loaded()) m_stats(&out);
    return out;
  }

  std::uint32_t buffersOutstanding() const { return stats().buffersOutstanding; }

  // The NetSessionDel and NetFileClose calls since the last reset, one line each, as in the
  // calls file.
  std::string actions() const {
    if (!loaded() || m_actions == nullptr) return {};
    std::string text(static_cast<std::size_t>(m_actions(nullptr, 0)), '\0');
    text.resize(static_cast<std::size_t>(m_actions(text.data(), static_cast<int>(text.size()))));
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
  }

 private:
  using SetScenarioFn = void(WINAPI*)(const char*);
  using ResetFn = void(WINAPI*)();
  using CallStatsFn = int(WINAPI*)(int, StandinCallStats*);
  using StatsFn = void(WINAPI*)(StandinStats*);
  using ActionsFn = int(WINAPI*)(char*, int);

  template <class Fn>
  static Fn find(HMODULE module, const char* name) {
    // Through the generic function pointer type, which converts to any other without a warning.
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
  }

  SetScenarioFn m_setScenario = nullptr;
  ResetFn m_reset = nullptr;
  CallStatsFn m_callStats = nullptr;
  StatsFn m_stats = nullptr;
  ActionsFn m_actions = nullptr;
};
