// The adapter's time per call under Wine, for snapshots of 10 to 10,000 sessions and as many
// open files, and for large and hostile snapshots the time of the first call (which reads and
// parses the file), of the calls after it, and the process's peak memory (each in a process of
// its own). Prints figures; passes or fails nothing.
#include <windows.h>
#include <lm.h>
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "samba/SnapshotText.h"

namespace {

using SessionEnum = NET_API_STATUS(WINAPI*)(LMSTR, LMSTR, LMSTR, DWORD, LPBYTE*, DWORD, LPDWORD, LPDWORD, LPDWORD);
using FileEnum = NET_API_STATUS(WINAPI*)(LMSTR, LMSTR, LMSTR, DWORD, LPBYTE*, DWORD, LPDWORD, LPDWORD, PDWORD_PTR);
using BufferFree = NET_API_STATUS(WINAPI*)(LPVOID);

std::int64_t NowMs() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const std::uint64_t ticks = (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  return static_cast<std::int64_t>((ticks - 116444736000000000ull) / 10000);
}

void WriteSnapshot(const std::string& path, int count) {
  samba::Snapshot s;
  s.takenAtMs = NowMs();
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    s.sessions.push_back({"10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250), "user" + n, 1,
                          s.takenAtMs / 1000 - 60});
    s.files.push_back({static_cast<std::uint32_t>(i), 3, 0, "Z:\\srv\\projects\\team\\document-" + n + ".odt",
                       "user" + n});
  }
  std::ofstream(path, std::ios::binary) << samba::FormatSnapshot(s);
}

std::string LinuxToWindows(const std::string& linuxPath) {
  std::string path = "Z:" + linuxPath;
  for (char& c : path) c = c == '/' ? '\\' : c;
  return path;
}

// The file lines of a server with this many opens of ordinary paths.
std::string FileLines(int opens) {
  std::string text;
  for (int i = 0; i < opens; ++i) {
    text += "file\t" + std::to_string(i) + "\t3\t0\tZ:\\\\srv\\\\projects\\\\team\\\\document-" + std::to_string(i) +
            ".odt\tuser" + std::to_string(i % 1000) + "\n";
  }
  return text;
}

// The lines after the time; the time is set as the file is written, so the snapshot is fresh.
struct LargeCase {
  const char* name;
  std::string (*records)();
};

const LargeCase kLargeCases[] = {
    {"1,000,000 opens", [] { return FileLines(1000000) + "end\t1000000\n"; }},
    {"one 64 MiB line of TABs", [] { return "file" + std::string(64u << 20, '\t') + "\nend\t1\n"; }},
    {"199 MB, a wrong end count", [] { return FileLines(3000000) + "end\t1\n"; }},
};

// In a process of its own, so the peak is this case's alone.
int RunLargeCase(FileEnum files, BufferFree release, const char* name) {
  double ms[2] = {};
  NET_API_STATUS status = 0;
  DWORD read = 0;
  constexpr int kLaterCalls = 5;
  for (int call = 0; call <= kLaterCalls; ++call) {
    LPBYTE buffer = nullptr;
    DWORD total = 0;
    DWORD_PTR resume = 0;
    const auto began = std::chrono::steady_clock::now();
    status = files(nullptr, nullptr, nullptr, 3, &buffer, MAX_PREFERRED_LENGTH, &read, &total, &resume);
    release(buffer);
    ms[call == 0 ? 0 : 1] += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
  }
  PROCESS_MEMORY_COUNTERS memory{};
  GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
  std::printf("%-28s %8lu %10lu %14.0f %14.1f %10.0f\n", name, status, read, ms[0], ms[1] / kLaterCalls,
              static_cast<double>(memory.PeakWorkingSetSize) / (1 << 20));
  return 0;
}

void RunLargeCases(const std::string& linuxPath) {
  std::printf("\nlarge and hostile snapshots, NetFileEnum, each case in a process of its own\n");
  std::printf("%-28s %8s %10s %14s %14s %10s\n", "snapshot", "status", "records", "first (ms)", "later (ms)",
              "peak (MiB)");
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  for (std::size_t i = 0; i < std::size(kLargeCases); ++i) {
    const std::string records = kLargeCases[i].records();
    std::ofstream(LinuxToWindows(linuxPath), std::ios::binary)
        << "tallowfen-samba-snapshot\t2\ntaken\t" << NowMs() + 2000 << "\n" << records;
    std::wstring command = L"\"" + std::wstring(self) + L"\" --case " + std::to_wstring(i);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
      std::printf("%-28s could not start: %lu\n", kLargeCases[i].name, GetLastError());
      continue;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  DeleteFileA(LinuxToWindows(linuxPath).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  HMODULE dll = LoadLibraryW(L"samba_adapter_under_test.dll");
  if (!dll) {
    std::printf("samba_adapter_under_test.dll not found beside the benchmark\n");
    return 1;
  }
  auto sessions = reinterpret_cast<SessionEnum>(reinterpret_cast<void*>(GetProcAddress(dll, "NetSessionEnum")));
  auto files = reinterpret_cast<FileEnum>(reinterpret_cast<void*>(GetProcAddress(dll, "NetFileEnum")));
  auto release = reinterpret_cast<BufferFree>(reinterpret_cast<void*>(GetProcAddress(dll, "NetApiBufferFree")));
  if (argc == 3 && std::string(argv[1]) == "--case") {
    return RunLargeCase(files, release, kLargeCases[std::stoul(argv[2])].name);
  }
  const std::string linuxPath = "/tmp/tallowfen-adapter-bench-" + std::to_string(GetCurrentProcessId());
  const std::string path = LinuxToWindows(linuxPath);
  SetEnvironmentVariableA("TALLOWFEN_SNAPSHOT", linuxPath.c_str());

  std::printf("adapter (netapi32.dll from the snapshot), time per call under Wine\n");
  std::printf("%10s %22s %22s\n", "records", "NetSessionEnum (ms)", "NetFileEnum (ms)");
  for (int count : {10, 100, 1000, 10000}) {
    WriteSnapshot(path, count);
    const int calls = count >= 10000 ? 20 : 200;
    double perCall[2] = {};
    for (int which = 0; which < 2; ++which) {
      const auto began = std::chrono::steady_clock::now();
      for (int i = 0; i < calls; ++i) {
        LPBYTE buffer = nullptr;
        DWORD read = 0, total = 0, resume = 0;
        DWORD_PTR fileResume = 0;
        const NET_API_STATUS status =
            which == 0 ? sessions(nullptr, nullptr, nullptr, 2, &buffer, MAX_PREFERRED_LENGTH, &read, &total, &resume)
                       : files(nullptr, nullptr, nullptr, 3, &buffer, MAX_PREFERRED_LENGTH, &read, &total, &fileResume);
        if (status != NERR_Success || read != static_cast<DWORD>(count)) {
          std::printf("call failed: %lu, %lu records\n", status, read);
          return 1;
        }
        release(buffer);
      }
      perCall[which] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count() / calls;
    }
    std::printf("%10d %22.3f %22.3f\n", count, perCall[0], perCall[1]);
  }
  DeleteFileA(path.c_str());
  RunLargeCases(linuxPath);
  return 0;
}
