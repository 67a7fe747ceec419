// The adapter's time per call under Wine, for snapshots of 10 to 10,000 sessions and as many
// open files: each call reads the snapshot file, parses it and packs the records. Prints
// figures; passes or fails nothing.
#include <windows.h>
#include <lm.h>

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

}  // namespace

int main() {
  HMODULE dll = LoadLibraryW(L"samba_adapter_under_test.dll");
  if (!dll) {
    std::printf("samba_adapter_under_test.dll not found beside the benchmark\n");
    return 1;
  }
  auto sessions = reinterpret_cast<SessionEnum>(reinterpret_cast<void*>(GetProcAddress(dll, "NetSessionEnum")));
  auto files = reinterpret_cast<FileEnum>(reinterpret_cast<void*>(GetProcAddress(dll, "NetFileEnum")));
  auto release = reinterpret_cast<BufferFree>(reinterpret_cast<void*>(GetProcAddress(dll, "NetApiBufferFree")));
  const std::string linuxPath = "/tmp/tallowfen-adapter-bench-" + std::to_string(GetCurrentProcessId());
  std::string path = "Z:" + linuxPath;
  for (char& c : path) c = c == '/' ? '\\' : c;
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
  return 0;
}
