// Stands for a foreign "notepad.exe" placed where a search for executables looks before the
// system folder. When started it leaves its command line in "<its own path>.ran" and ends.
#include <windows.h>

#include <cstdio>
#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char self[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameA(nullptr, self, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 1;
  const std::string trace = std::string(self, length) + ".ran";
  std::FILE* out = std::fopen(trace.c_str(), "wb");
  if (!out) return 1;
  std::fputs(::GetCommandLineA(), out);
  std::fclose(out);
  return 0;
}
