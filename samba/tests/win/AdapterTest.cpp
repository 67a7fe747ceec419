// The adapter netapi32.dll in-process under Wine, loaded under another file name so that Wine's
// own netapi32 does not take its place, answering from snapshot files the test writes.
#include <windows.h>
#include <lm.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "samba/SnapshotText.h"

namespace {

using SessionEnum = NET_API_STATUS(WINAPI*)(LMSTR, LMSTR, LMSTR, DWORD, LPBYTE*, DWORD, LPDWORD, LPDWORD, LPDWORD);
using FileEnum = NET_API_STATUS(WINAPI*)(LMSTR, LMSTR, LMSTR, DWORD, LPBYTE*, DWORD, LPDWORD, LPDWORD, PDWORD_PTR);
using ShareEnum = NET_API_STATUS(WINAPI*)(LMSTR, DWORD, LPBYTE*, DWORD, LPDWORD, LPDWORD, LPDWORD);
using BufferFree = NET_API_STATUS(WINAPI*)(LPVOID);
using SessionDel = NET_API_STATUS(WINAPI*)(LMSTR, LMSTR, LMSTR);
using FileClose = NET_API_STATUS(WINAPI*)(LMSTR, DWORD);

std::int64_t NowMs() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const std::uint64_t ticks = (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  return static_cast<std::int64_t>((ticks - 116444736000000000ull) / 10000);
}

class Adapter : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dll = LoadLibraryW(L"samba_adapter_under_test.dll");
    ASSERT_NE(nullptr, m_dll) << GetLastError();
    m_sessions = Get<SessionEnum>("NetSessionEnum");
    m_files = Get<FileEnum>("NetFileEnum");
    m_shares = Get<ShareEnum>("NetShareEnum");
    m_free = Get<BufferFree>("NetApiBufferFree");
    m_sessionDel = Get<SessionDel>("NetSessionDel");
    m_fileClose = Get<FileClose>("NetFileClose");
    // A Linux path, as the run scripts give it: the adapter reads it on drive Z:.
    m_linuxPath = "/tmp/tallowfen-adapter-test-" + std::to_string(GetCurrentProcessId());
    SetEnvironmentVariableA("TALLOWFEN_SNAPSHOT", m_linuxPath.c_str());
  }
  void TearDown() override {
    DeleteFileA(WindowsPath().c_str());
    SetEnvironmentVariableA("TALLOWFEN_SNAPSHOT", nullptr);
    if (m_dll) FreeLibrary(m_dll);
  }
  template <class Function>
  Function Get(const char* name) {
    auto address = GetProcAddress(m_dll, name);
    EXPECT_NE(nullptr, address) << name;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(address));
  }
  std::string WindowsPath() const {
    std::string path = "Z:" + m_linuxPath;
    for (char& c : path) c = c == '/' ? '\\' : c;
    return path;
  }
  void WriteSnapshot(const std::string& text) {
    std::ofstream(WindowsPath(), std::ios::binary) << text;
  }

  HMODULE m_dll = nullptr;
  SessionEnum m_sessions = nullptr;
  FileEnum m_files = nullptr;
  ShareEnum m_shares = nullptr;
  BufferFree m_free = nullptr;
  SessionDel m_sessionDel = nullptr;
  FileClose m_fileClose = nullptr;
  std::string m_linuxPath;
};

TEST_F(Adapter, AnswersTheProgramsLevelsFromAFreshSnapshot) {
  const std::int64_t now = NowMs();
  samba::Snapshot snapshot;
  snapshot.takenAtMs = now;
  snapshot.sessions = {{"127.0.0.2", "\xC5\x82ukasz", 2, now / 1000 - 3725}, {"10.0.0.9", "anna", 0, 0}};
  snapshot.files = {{77, 3, 2, "Z:\\srv\\\xCE\xA9mega \xF0\x9F\x93\x81.txt", "\xC5\x82ukasz"}};
  snapshot.shares = {{"demo", "\xC3\x84rger", "Z:\\srv", 4}};
  WriteSnapshot(samba::FormatSnapshot(snapshot));

  LPBYTE buffer = nullptr;
  DWORD read = 9, total = 9, resume = 5;
  ASSERT_EQ(NERR_Success, m_sessions(nullptr, nullptr, nullptr, 2, &buffer, MAX_PREFERRED_LENGTH, &read, &total, &resume));
  ASSERT_EQ(2u, read);
  EXPECT_EQ(2u, total);
  auto* sessions = reinterpret_cast<SESSION_INFO_2*>(buffer);
  EXPECT_STREQ(L"127.0.0.2", sessions[0].sesi2_cname);
  EXPECT_STREQ(L"\u0142ukasz", sessions[0].sesi2_username);
  EXPECT_EQ(2u, sessions[0].sesi2_num_opens);
  EXPECT_NEAR(3725.0, sessions[0].sesi2_time, 2.0);
  EXPECT_EQ(0u, sessions[0].sesi2_idle_time);
  EXPECT_EQ(0u, sessions[1].sesi2_time);  // no tree connect yet
  EXPECT_EQ(NERR_Success, m_free(buffer));

  buffer = nullptr;
  DWORD_PTR fileResume = 0;
  ASSERT_EQ(NERR_Success, m_files(nullptr, nullptr, nullptr, 3, &buffer, MAX_PREFERRED_LENGTH, &read, &total, &fileResume));
  ASSERT_EQ(1u, read);
  auto* files = reinterpret_cast<FILE_INFO_3*>(buffer);
  EXPECT_EQ(77u, files[0].fi3_id);
  EXPECT_EQ(3u, files[0].fi3_permissions);
  EXPECT_EQ(2u, files[0].fi3_num_locks);
  EXPECT_STREQ(L"Z:\\srv\\\u03A9mega \xD83D\xDCC1.txt", files[0].fi3_pathname);
  EXPECT_STREQ(L"\u0142ukasz", files[0].fi3_username);
  EXPECT_EQ(NERR_Success, m_free(buffer));

  buffer = nullptr;
  ASSERT_EQ(NERR_Success, m_shares(nullptr, 502, &buffer, MAX_PREFERRED_LENGTH, &read, &total, &resume));
  ASSERT_EQ(1u, read);
  auto* shares = reinterpret_cast<SHARE_INFO_502*>(buffer);
  EXPECT_STREQ(L"demo", shares[0].shi502_netname);
  EXPECT_STREQ(L"\u00C4rger", shares[0].shi502_remark);
  EXPECT_STREQ(L"Z:\\srv", shares[0].shi502_path);
  EXPECT_EQ(4u, shares[0].shi502_current_uses);
  EXPECT_EQ(NERR_Success, m_free(buffer));
  EXPECT_EQ(NERR_Success, m_free(nullptr));
}

TEST_F(Adapter, AServerWithoutSessionsIsASuccessWithNoRecords) {
  samba::Snapshot snapshot;
  snapshot.takenAtMs = NowMs();
  WriteSnapshot(samba::FormatSnapshot(snapshot));
  LPBYTE buffer = nullptr;
  DWORD read = 9, total = 9, resume = 0;
  EXPECT_EQ(NERR_Success, m_sessions(nullptr, nullptr, nullptr, 2, &buffer, MAX_PREFERRED_LENGTH, &read, &total, &resume));
  EXPECT_EQ(nullptr, buffer);
  EXPECT_EQ(0u, read);
}

// Whatever keeps the adapter from a current snapshot is a failure: the program then keeps its
// rows and writes no line.
TEST_F(Adapter, NoUsableSnapshotIsAFailure) {
  samba::Snapshot stale, future, fresh;
  stale.takenAtMs = NowMs() - 6000;
  future.takenAtMs = NowMs() + 60000;
  fresh.takenAtMs = NowMs();
  fresh.sessions = {{"c", "u", 0, 0}};
  const std::string good = samba::FormatSnapshot(fresh);
  const struct {
    const char* what;
    std::optional<std::string> text;  // none: no file
    NET_API_STATUS status;
  } cases[] = {
      {"missing (the collector never ran)", std::nullopt, NERR_ServerNotStarted},
      {"malformed", "tallowfen-samba-snapshot\t1\ntaken\t1\n", ERROR_INVALID_DATA},
      {"cut short", good.substr(0, good.size() / 2), ERROR_INVALID_DATA},
      {"older than 5 s (the collector stopped)", samba::FormatSnapshot(stale), ERROR_NOT_READY},
      {"taken in the future", samba::FormatSnapshot(future), ERROR_NOT_READY},
  };
  for (const auto& c : cases) {
    DeleteFileA(WindowsPath().c_str());
    if (c.text) WriteSnapshot(*c.text);
    LPBYTE buffer = nullptr;
    DWORD read = 9, total = 9, resume = 0;
    DWORD_PTR fileResume = 0;
    EXPECT_EQ(c.status, m_sessions(nullptr, nullptr, nullptr, 2, &buffer, MAX_PREFERRED_LENGTH, &read, &total, &resume))
        << c.what;
    EXPECT_EQ(nullptr, buffer) << c.what;
    EXPECT_EQ(0u, read) << c.what;
    EXPECT_EQ(c.status, m_files(nullptr, nullptr, nullptr, 3, &buffer, MAX_PREFERRED_LENGTH, &read, &total, &fileResume))
        << c.what;
    EXPECT_EQ(c.status, m_shares(nullptr, 502, &buffer, MAX_PREFERRED_LENGTH, &read, &total, &resume))
        << c.what;
  }
}

TEST_F(Adapter, OtherLevelsAServerElsewhereAndCloseFileAreNotSupported) {
  samba::Snapshot snapshot;
  snapshot.takenAtMs = NowMs();
  WriteSnapshot(samba::FormatSnapshot(snapshot));
  LPBYTE buffer = nullptr;
  DWORD read = 0, total = 0, resume = 0;
  EXPECT_EQ(ERROR_INVALID_LEVEL, m_sessions(nullptr, nullptr, nullptr, 10, &buffer, MAX_PREFERRED_LENGTH, &read, &total, &resume));
  EXPECT_EQ(ERROR_INVALID_LEVEL, m_shares(nullptr, 2, &buffer, MAX_PREFERRED_LENGTH, &read, &total, &resume));
  wchar_t remote[] = L"\\\\elsewhere";
  EXPECT_EQ(ERROR_NOT_SUPPORTED, m_shares(remote, 502, &buffer, MAX_PREFERRED_LENGTH, &read, &total, &resume));
  wchar_t client[] = L"\\\\127.0.0.2";
  EXPECT_EQ(ERROR_NOT_SUPPORTED, m_sessionDel(remote, client, nullptr));
  EXPECT_EQ(ERROR_NOT_SUPPORTED, m_fileClose(nullptr, 77));
}

// Stands in for the collector: answers the first request that appears in the folder, and keeps
// what it asked.
class FakeCollector {
 public:
  FakeCollector(std::string folder, std::string answer)
      : m_folder(std::move(folder)), m_answer(std::move(answer)), m_thread([this] { Serve(); }) {}
  ~FakeCollector() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
  }
  std::string Request() {
    if (m_thread.joinable()) m_thread.join();
    return m_request;
  }

 private:
  void Serve() {
    const ULONGLONG deadline = GetTickCount64() + 10000;
    while (!m_stop && GetTickCount64() < deadline) {
      WIN32_FIND_DATAA found{};
      HANDLE find = FindFirstFileA((m_folder + "\\*.request").c_str(), &found);
      if (find != INVALID_HANDLE_VALUE) {
        FindClose(find);
        const std::string name = found.cFileName;
        std::ifstream in(m_folder + "\\" + name, std::ios::binary);
        m_request.assign(std::istreambuf_iterator<char>(in), {});
        in.close();
        DeleteFileA((m_folder + "\\" + name).c_str());
        if (!m_answer.empty()) {
          std::ofstream(m_folder + "\\" + name.substr(0, name.size() - 8) + ".answer", std::ios::binary) << m_answer;
        }
        return;
      }
      Sleep(10);
    }
  }

  std::string m_folder, m_answer, m_request;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

class AdapterDisconnect : public Adapter {
 protected:
  void SetUp() override {
    Adapter::SetUp();
    m_linuxPath = "/tmp/tallowfen-adapter-disconnect-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(("Z:" + Backslashed(m_linuxPath)).c_str(), nullptr);
    m_linuxPath += "/snapshot";
    SetEnvironmentVariableA("TALLOWFEN_SNAPSHOT", m_linuxPath.c_str());
    m_requests = WindowsPath().substr(0, WindowsPath().size() - 8) + "requests";
    CreateDirectoryA(m_requests.c_str(), nullptr);
    WriteFreshSnapshot();
  }
  void WriteFreshSnapshot() {
    samba::Snapshot snapshot;
    snapshot.takenAtMs = NowMs();
    snapshot.sessions = {{"127.0.0.2", "\xC5\x82ukasz", 1, 0, 41}, {"10.0.0.9", "anna", 0, 0, 42}};
    WriteSnapshot(samba::FormatSnapshot(snapshot));
  }
  void TearDown() override {
    WIN32_FIND_DATAA found{};
    HANDLE find = FindFirstFileA((m_requests + "\\*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
      do DeleteFileA((m_requests + "\\" + found.cFileName).c_str());
      while (FindNextFileA(find, &found));
      FindClose(find);
    }
    RemoveDirectoryA(m_requests.c_str());
    Adapter::TearDown();
    RemoveDirectoryA(m_requests.substr(0, m_requests.size() - 9).c_str());
  }
  static std::string Backslashed(std::string path) {
    for (char& c : path) c = c == '/' ? '\\' : c;
    return path;
  }
  std::string m_requests;
};

TEST_F(AdapterDisconnect, TheCollectorsAnswerIsTheResult) {
  const struct {
    const char* answer;
    NET_API_STATUS status;
  } cases[] = {{"done\n", NERR_Success},
               {"gone\n", NERR_ClientNameNotFound},
               {"refused\n", ERROR_ACCESS_DENIED},
               {"failed\n", NERR_InternalError}};
  for (const auto& c : cases) {
    FakeCollector collector(m_requests, c.answer);
    wchar_t client[] = L"\\\\10.0.0.9";
    EXPECT_EQ(c.status, m_sessionDel(nullptr, client, nullptr)) << c.answer;
    EXPECT_EQ("disconnect 42\n", collector.Request()) << c.answer;  // the row's id, nothing typed
  }
  FakeCollector byUser(m_requests, "done\n");
  wchar_t user[] = L"\u0141UKASZ";
  EXPECT_EQ(NERR_Success, m_sessionDel(nullptr, nullptr, user));
  EXPECT_EQ("disconnect 41\n", byUser.Request());
}

TEST_F(AdapterDisconnect, NoRequestForNoRowAndNoneLeftWithoutAnAnswer) {
  wchar_t unknown[] = L"\\\\10.9.9.9";
  EXPECT_EQ(NERR_ClientNameNotFound, m_sessionDel(nullptr, unknown, nullptr));
  EXPECT_EQ(ERROR_INVALID_PARAMETER, m_sessionDel(nullptr, nullptr, nullptr));

  // A collector that does not answer: after 5 s the request is taken back.
  wchar_t client[] = L"\\\\127.0.0.2";
  EXPECT_EQ(ERROR_TIMEOUT, m_sessionDel(nullptr, client, nullptr));
  WIN32_FIND_DATAA found{};
  HANDLE find = FindFirstFileA((m_requests + "\\*.request").c_str(), &found);
  EXPECT_EQ(INVALID_HANDLE_VALUE, find);
  if (find != INVALID_HANDLE_VALUE) FindClose(find);

  // A server without operators has no requests folder.
  RemoveDirectoryA(m_requests.c_str());
  WriteFreshSnapshot();
  EXPECT_EQ(ERROR_NOT_SUPPORTED, m_sessionDel(nullptr, client, nullptr));
}

// The collector renames each new snapshot over the last: the next call answers from it, though
// calls in between share one parse.
TEST_F(Adapter, ANewSnapshotIsSeenAtTheNextCall) {
  const auto replaceWith = [&](std::size_t sessions) {
    samba::Snapshot snapshot;
    snapshot.takenAtMs = NowMs();
    for (std::size_t i = 0; i < sessions; ++i) snapshot.sessions.push_back({std::string("client ").append(std::to_string(i)), "u", 0, 0});
    const std::string temporary = WindowsPath() + ".next";
    std::ofstream(temporary, std::ios::binary) << samba::FormatSnapshot(snapshot);
    ASSERT_TRUE(MoveFileExA(temporary.c_str(), WindowsPath().c_str(), MOVEFILE_REPLACE_EXISTING)) << GetLastError();
  };
  for (std::size_t sessions : {1u, 3u, 2u, 2u, 0u}) {
    replaceWith(sessions);
    for (int call = 0; call < 2; ++call) {
      LPBYTE buffer = nullptr;
      DWORD read = 9, total = 9, resume = 0;
      ASSERT_EQ(NERR_Success, m_sessions(nullptr, nullptr, nullptr, 2, &buffer, MAX_PREFERRED_LENGTH, &read, &total, &resume));
      EXPECT_EQ(sessions, read) << "call " << call;
      m_free(buffer);
    }
  }
}

// The three workers call at once while the collector replaces the snapshot: every answer is
// one whole snapshot or the other.
TEST_F(Adapter, CallsAtOnceWhileTheSnapshotIsReplaced) {
  const auto snapshotOf = [](std::initializer_list<const char*> paths) {
    samba::Snapshot snapshot;
    snapshot.takenAtMs = NowMs() + 4000;  // stays fresh while the test runs
    std::uint32_t id = 0;
    for (const char* path : paths) snapshot.files.push_back({++id, 1, 0, path, "u"});
    return samba::FormatSnapshot(snapshot);
  };
  const std::string versions[2] = {snapshotOf({"Z:\\a"}), snapshotOf({"Z:\\b1", "Z:\\b2"})};
  WriteSnapshot(versions[0]);
  std::atomic<bool> stop{false};
  std::atomic<int> wrong{0}, calls{0};
  const auto worker = [&] {
    while (!stop) {
      LPBYTE buffer = nullptr;
      DWORD read = 0, total = 0;
      DWORD_PTR resume = 0;
      const NET_API_STATUS status = m_files(nullptr, nullptr, nullptr, 3, &buffer, MAX_PREFERRED_LENGTH, &read, &total, &resume);
      const auto* files = reinterpret_cast<FILE_INFO_3*>(buffer);
      const bool whole = status == NERR_Success &&
                         ((read == 1 && std::wstring(files[0].fi3_pathname) == L"Z:\\a") ||
                          (read == 2 && std::wstring(files[0].fi3_pathname) == L"Z:\\b1" &&
                           std::wstring(files[1].fi3_pathname) == L"Z:\\b2"));
      if (!whole) ++wrong;
      ++calls;
      m_free(buffer);
    }
  };
  std::vector<std::thread> workers;
  for (int i = 0; i < 3; ++i) workers.emplace_back(worker);
  const std::string temporary = WindowsPath() + ".next";
  for (int round = 0; round < 60; ++round) {
    std::ofstream(temporary, std::ios::binary) << versions[(round + 1) % 2];
    MoveFileExA(temporary.c_str(), WindowsPath().c_str(), MOVEFILE_REPLACE_EXISTING);
  }
  stop = true;
  for (std::thread& t : workers) t.join();
  EXPECT_EQ(0, wrong.load()) << "of " << calls.load() << " calls";
  EXPECT_GT(calls.load(), 0);
}

}  // namespace
