#include <windows.h>
#include <lm.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "StandinControl.h"
#include "monitors/NetBuffer.h"

namespace {

struct Result {
  NET_API_STATUS status = 0;
  DWORD entries = 0;
  DWORD total = 0;
};

// The program's own calls: local machine, no filters, everything at once.
Result Sessions(NetBuffer& buffer, DWORD level = 2) {
  Result r;
  DWORD resume = 0;
  r.status = NetSessionEnum(nullptr, nullptr, nullptr, level, buffer.Out(), MAX_PREFERRED_LENGTH,
                            &r.entries, &r.total, &resume);
  return r;
}

Result Files(NetBuffer& buffer, DWORD level = 3) {
  Result r;
  DWORD_PTR resume = 0;
  r.status = NetFileEnum(nullptr, nullptr, nullptr, level, buffer.Out(), MAX_PREFERRED_LENGTH,
                         &r.entries, &r.total, &resume);
  return r;
}

Result Shares(NetBuffer& buffer, DWORD level = 502) {
  Result r;
  DWORD resume = 0;
  r.status = NetShareEnum(nullptr, level, buffer.Out(), MAX_PREFERRED_LENGTH, &r.entries,
                          &r.total, &resume);
  return r;
}

std::wstring Text(LPCWSTR s) { return s == nullptr ? L"<null>" : std::wstring(s); }

std::string Utf8(const std::wstring& text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                    nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

std::wstring TempPath(const wchar_t* name) {
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  return std::wstring(dir) + L"standin-" + std::to_wstring(GetCurrentProcessId()) + L"-" + name;
}

// The way a driver must write a scenario: to a temporary file, then renamed over the old one.
void WriteScenarioFile(const std::wstring& path, const std::string& text) {
  const std::wstring temp = path + L".tmp";
  std::ofstream(temp.c_str(), std::ios::binary) << text;
  ASSERT_TRUE(MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING));
}

std::vector<std::string> ReadLines(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool WaitFor(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

class StandinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_control.loaded()) << "netapi32.dll in this process is not the stand-in";
    m_control.reset();
  }
  void TearDown() override {
    EXPECT_EQ(m_control.buffersOutstanding(), 0u);
    m_control.reset();
  }

  StandinControl m_control;
};

TEST_F(StandinTest, IsTheNetapi32LoadedFromBesideTheProgram) {
  wchar_t dll[MAX_PATH];
  wchar_t exe[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(GetModuleHandleA("netapi32.dll"), dll, MAX_PATH), 0u);
  ASSERT_GT(GetModuleFileNameW(nullptr, exe, MAX_PATH), 0u);
  std::wstring dllDir(dll), exeDir(exe);
  dllDir.erase(dllDir.find_last_of(L'\\'));
  exeDir.erase(exeDir.find_last_of(L'\\'));
  EXPECT_EQ(dllDir, exeDir);
}

TEST_F(StandinTest, SessionsRoundTripWithAnyText) {
  const std::wstring cyrillic = L"\x041F\x041A-\x041C\x043E\x0441\x043A\x0432\x0430";
  const std::wstring cjkAndEmoji = L"\x7528\x6237\xD83D\xDE00";  // U+1F600 as a surrogate pair
  const std::wstring longName(5000, L'\x0416');
  m_control.setScenario("# remote sessions\n"
                        "session\tPC-1\talice\t3\t3725\t59\n"
                        "session\t" + Utf8(cyrillic) + "\t" + Utf8(cjkAndEmoji) + "\t0\t1\t2\r\n"
                        "session\t" + Utf8(longName) + "\tbob\t4294967295\t0\t0\n"
                        "session\t\\N\t\t1\t2\t3\n"
                        "session\ta\\u{d}\\u{A}\\u{9}\\u{1F600}\\u{}\\u{zz}\\u{110000}\tC:\\u\t0\t0\t0\n");
  NetBuffer buffer;
  const Result r = Sessions(buffer);
  ASSERT_EQ(r.status, NERR_Success);
  ASSERT_EQ(r.entries, 5u);
  EXPECT_EQ(r.total, 5u);
  const auto* s = buffer.As<SESSION_INFO_2>();
  EXPECT_EQ(Text(s[0].sesi2_cname), L"PC-1");
  EXPECT_EQ(Text(s[0].sesi2_username), L"alice");
  EXPECT_EQ(s[0].sesi2_num_opens, 3u);
  EXPECT_EQ(s[0].sesi2_time, 3725u);
  EXPECT_EQ(s[0].sesi2_idle_time, 59u);
  EXPECT_EQ(Text(s[1].sesi2_cname), cyrillic);
  EXPECT_EQ(Text(s[1].sesi2_username), cjkAndEmoji);
  EXPECT_EQ(s[1].sesi2_idle_time, 2u);
  EXPECT_EQ(Text(s[2].sesi2_cname), longName);
  EXPECT_EQ(s[2].sesi2_num_opens, 4294967295u);
  EXPECT_EQ(s[3].sesi2_cname, nullptr);
  EXPECT_EQ(Text(s[3].sesi2_username), L"");
  EXPECT_EQ(Text(s[4].sesi2_cname), L"a\r\n\t\xD83D\xDE00\\u{}\\u{zz}\\u{110000}");
  EXPECT_EQ(Text(s[4].sesi2_username), L"C:\\u") << "a backslash that starts no escape stays";
}

TEST_F(StandinTest, FilesAndSharesRoundTrip) {
  m_control.setScenario("file\t7\t3\t2\tC:\\Data\\\xE6\x97\xA5\xE8\xA8\x98.txt\tcarol\n"
                        "file\t8\t1\t0\tC:\\Data\\a.txt\tdave\n"
                        "share\tData\tTeam files\tC:\\Data\t5\n"
                        "share\tIPC$\t\t\t0\n"
                        "share\tPrint$\t\\N\tC:\\Drivers\t1\n");
  NetBuffer files;
  const Result f = Files(files);
  ASSERT_EQ(f.status, NERR_Success);
  ASSERT_EQ(f.entries, 2u);
  const auto* fi = files.As<FILE_INFO_3>();
  EXPECT_EQ(fi[0].fi3_id, 7u);
  EXPECT_EQ(fi[0].fi3_permissions, 3u);
  EXPECT_EQ(fi[0].fi3_num_locks, 2u);
  EXPECT_EQ(Text(fi[0].fi3_pathname), L"C:\\Data\\\x65E5\x8A18.txt");
  EXPECT_EQ(Text(fi[0].fi3_username), L"carol");
  EXPECT_EQ(Text(fi[1].fi3_username), L"dave");

  NetBuffer shares;
  const Result s = Shares(shares);
  ASSERT_EQ(s.status, NERR_Success);
  ASSERT_EQ(s.entries, 3u);
  const auto* sh = shares.As<SHARE_INFO_502>();
  EXPECT_EQ(Text(sh[0].shi502_netname), L"Data");
  EXPECT_EQ(Text(sh[0].shi502_remark), L"Team files");
  EXPECT_EQ(Text(sh[0].shi502_path), L"C:\\Data");
  EXPECT_EQ(sh[0].shi502_current_uses, 5u);
  EXPECT_EQ(Text(sh[1].shi502_remark), L"");
  EXPECT_EQ(Text(sh[1].shi502_path), L"");
  EXPECT_EQ(sh[2].shi502_remark, nullptr);
  EXPECT_EQ(sh[2].shi502_current_uses, 1u);
}

TEST_F(StandinTest, GeneratesManyRecordsInFileOrder) {
  m_control.setScenario("session\tfirst\tu\t0\t0\t0\n"
                        "sessions\t10000\tPC\tuser7\t1\t60\t5\n"
                        "files\t3\tC:\\f\n"
                        "shares\t2\tS\tremark\tC:\\s\t4\n");
  NetBuffer sessions;
  const Result r = Sessions(sessions);
  ASSERT_EQ(r.entries, 10001u);
  const auto* s = sessions.As<SESSION_INFO_2>();
  EXPECT_EQ(Text(s[0].sesi2_cname), L"first");
  EXPECT_EQ(Text(s[1].sesi2_cname), L"PC0");
  EXPECT_EQ(Text(s[10000].sesi2_cname), L"PC9999");
  EXPECT_EQ(Text(s[10000].sesi2_username), L"user7");
  EXPECT_EQ(s[10000].sesi2_time, 60u);
  EXPECT_EQ(s[10000].sesi2_idle_time, 5u);

  NetBuffer files;
  ASSERT_EQ(Files(files).entries, 3u);
  const auto* f = files.As<FILE_INFO_3>();
  EXPECT_EQ(Text(f[2].fi3_pathname), L"C:\\f2");
  EXPECT_EQ(Text(f[2].fi3_username), L"user");
  EXPECT_EQ(f[2].fi3_id, 3u);

  NetBuffer shares;
  ASSERT_EQ(Shares(shares).entries, 2u);
  const auto* sh = shares.As<SHARE_INFO_502>();
  EXPECT_EQ(Text(sh[1].shi502_netname), L"S1");
  EXPECT_EQ(Text(sh[1].shi502_remark), L"remark");
  EXPECT_EQ(sh[1].shi502_current_uses, 4u);
}

struct Function {
  const char* name;  // as the scenario names it
  std::function<Result(NetBuffer&, DWORD)> call;
  DWORD level;
  DWORD otherLevel;
};
const Function kFunctions[] = {
    {"session", [](NetBuffer& b, DWORD level) { return Sessions(b, level); }, 2, 10},
    {"file", [](NetBuffer& b, DWORD level) { return Files(b, level); }, 3, 2},
    {"share", [](NetBuffer& b, DWORD level) { return Shares(b, level); }, 502, 2},
};

TEST_F(StandinTest, ReturnsTheStatusAskedFor) {
  struct Case {
    NET_API_STATUS status;
    bool records;
  };
  const Case cases[] = {{NERR_Success, true}, {ERROR_MORE_DATA, true}, {ERROR_ACCESS_DENIED, false}};
  for (const Function& fn : kFunctions) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(fn.name) + " status " + std::to_string(c.status));
      m_control.setScenario("sessions\t2\tPC\nfiles\t2\tC:\\f\nshares\t2\tS\n"
                            "status\t" + std::string(fn.name) + "\t" + std::to_string(c.status) +
                            "\n");
      NetBuffer buffer;
      const Result r = fn.call(buffer, fn.level);
      EXPECT_EQ(r.status, c.status);
      EXPECT_EQ(r.entries, c.records ? 2u : 0u);
      EXPECT_EQ(buffer.Get() != nullptr, c.records);
      EXPECT_GE(r.total, r.entries);
    }
  }
}

TEST_F(StandinTest, RefusesOtherLevelsAndMissingOutputs) {
  m_control.setScenario("sessions\t2\tPC\nfiles\t2\tC:\\f\nshares\t2\tS\n");
  for (const Function& fn : kFunctions) {
    SCOPED_TRACE(fn.name);
    NetBuffer buffer;
    const Result r = fn.call(buffer, fn.otherLevel);
    EXPECT_EQ(r.status, static_cast<NET_API_STATUS>(ERROR_INVALID_LEVEL));
    EXPECT_EQ(r.entries, 0u);
    EXPECT_EQ(buffer.Get(), nullptr);
  }
  DWORD entries = 0;
  DWORD total = 0;
  EXPECT_EQ(NetSessionEnum(nullptr, nullptr, nullptr, 2, nullptr, MAX_PREFERRED_LENGTH, &entries,
                           &total, nullptr),
            static_cast<NET_API_STATUS>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(m_control.stats().buffersHandedOut, 0u);
}

class StandinScenarioFileTest : public StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    SetEnvironmentVariableW(L"TALLOWFEN_STANDIN_SCENARIO", m_path.c_str());
  }
  void TearDown() override {
    SetEnvironmentVariableW(L"TALLOWFEN_STANDIN_SCENARIO", nullptr);
    DeleteFileW(m_path.c_str());
    StandinTest::TearDown();
  }

  std::wstring m_path = TempPath(L"scenario.txt");
};

TEST_F(StandinScenarioFileTest, IsReadAgainAtEveryCall) {
  NetBuffer buffer;
  Result r = Sessions(buffer);
  EXPECT_EQ(r.status, NERR_Success) << "a missing file is an empty machine";
  EXPECT_EQ(r.entries, 0u);

  WriteScenarioFile(m_path, "session\tA\tu\t0\t0\t0\nsession\tB\tu\t0\t0\t0\n");
  r = Sessions(buffer);
  ASSERT_EQ(r.entries, 2u);
  EXPECT_EQ(Text(buffer.As<SESSION_INFO_2>()[1].sesi2_cname), L"B");

  // A line still being written (no line break yet) is not taken; a malformed one is counted.
  WriteScenarioFile(m_path, "session\tC\tu\t0\t0\nstatus\tsession\t234\nsession\tD\tu\t1\t2\t3\nsession\tE");
  r = Sessions(buffer);
  EXPECT_EQ(r.status, static_cast<NET_API_STATUS>(ERROR_MORE_DATA));
  ASSERT_EQ(r.entries, 1u);
  EXPECT_EQ(Text(buffer.As<SESSION_INFO_2>()[0].sesi2_cname), L"D");
  EXPECT_EQ(m_control.stats().scenarioLinesIgnored, 1u);

  m_control.setScenario("");
  EXPECT_EQ(Sessions(buffer).entries, 0u) << "text set in-process wins over the file";
  m_control.reset();
  EXPECT_EQ(Sessions(buffer).entries, 1u);
}

TEST_F(StandinTest, DefaultScenarioFileIsBesideTheDll) {
  wchar_t dll[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(GetModuleHandleA("netapi32.dll"), dll, MAX_PATH), 0u);
  std::wstring path(dll);
  path.replace(path.find_last_of(L'\\') + 1, std::wstring::npos, L"netapi32-scenario.txt");
  WriteScenarioFile(path, "share\tBeside\t\tC:\\\t0\n");
  NetBuffer buffer;
  const Result r = Shares(buffer);
  DeleteFileW(path.c_str());
  ASSERT_EQ(r.entries, 1u);
  EXPECT_EQ(Text(buffer.As<SHARE_INFO_502>()[0].shi502_netname), L"Beside");
}

TEST_F(StandinTest, RecordsWhatItWasAsked) {
  const std::wstring callsPath = TempPath(L"calls.txt");
  DeleteFileW(callsPath.c_str());
  SetEnvironmentVariableW(L"TALLOWFEN_STANDIN_CALLS", callsPath.c_str());
  m_control.setScenario("sessions\t3\tPC\nstatus\tfile\t5\n");
  {
    NetBuffer buffer;
    Sessions(buffer);
    Files(buffer);
    DWORD entries = 0, total = 0, resume = 9;
    wchar_t server[] = L"\\\\HOST";
    wchar_t client[] = L"\\\\PC1";
    wchar_t user[] = L"alice";
    NetSessionEnum(server, client, user, 2, buffer.Out(), 4096, &entries, &total, &resume);
    NetShareEnum(nullptr, 502, buffer.Out(), MAX_PREFERRED_LENGTH, &entries, &total, nullptr);
  }
  SetEnvironmentVariableW(L"TALLOWFEN_STANDIN_CALLS", nullptr);

  const StandinCallStats sessions = m_control.calls(StandinFunction::NetSessionEnum);
  EXPECT_EQ(sessions.calls, 2u);
  EXPECT_EQ(sessions.lastLevel, 2u);
  EXPECT_EQ(sessions.lastPrefMaxLen, 4096u);
  EXPECT_EQ(sessions.lastServerNull, 0u);
  EXPECT_EQ(sessions.lastFirstFilterNull, 0u);
  EXPECT_EQ(sessions.lastUserNull, 0u);
  EXPECT_EQ(sessions.lastResumeIn, 9u);
  EXPECT_EQ(sessions.lastEntriesRead, 3u);
  const StandinCallStats files = m_control.calls(StandinFunction::NetFileEnum);
  EXPECT_EQ(files.calls, 1u);
  EXPECT_EQ(files.lastLevel, 3u);
  EXPECT_EQ(files.lastServerNull, 1u);
  EXPECT_EQ(files.lastFirstFilterNull, 1u);
  EXPECT_EQ(files.lastUserNull, 1u);
  EXPECT_EQ(files.lastPrefMaxLen, MAX_PREFERRED_LENGTH);
  EXPECT_EQ(files.lastStatus, 5u);
  const StandinCallStats shares = m_control.calls(StandinFunction::NetShareEnum);
  EXPECT_EQ(shares.calls, 1u);
  EXPECT_EQ(shares.lastLevel, 502u);
  EXPECT_EQ(shares.lastResumeNull, 1u);
  const StandinStats stats = m_control.stats();
  EXPECT_EQ(stats.buffersHandedOut, 2u);
  EXPECT_EQ(stats.buffersFreed, 2u);

  const std::vector<std::string> expected = {
      "NetSessionEnum level=2 server=null client=null user=null prefmax=4294967295 resume=0 "
      "status=0 entries=3",
      "NetApiBufferFree",
      "NetFileEnum level=3 server=null basepath=null user=null prefmax=4294967295 resume=0 "
      "status=5 entries=0",
      "NetSessionEnum level=2 server=\"\\\\HOST\" client=\"\\\\PC1\" user=\"alice\" prefmax=4096 "
      "resume=9 status=0 entries=3",
      "NetApiBufferFree",
      "NetShareEnum level=502 server=null prefmax=4294967295 resume=null status=0 entries=0",
  };
  EXPECT_EQ(ReadLines(callsPath), expected);
  DeleteFileW(callsPath.c_str());
}

TEST_F(StandinTest, CountsBuffersUntilFreed) {
  m_control.setScenario("sessions\t2\tPC\nshares\t1\tS\n");
  NetBuffer first, second;
  Sessions(first);
  Shares(second);
  EXPECT_EQ(m_control.buffersOutstanding(), 2u);
  first.Reset();
  EXPECT_EQ(m_control.buffersOutstanding(), 1u);
  int notOurs = 0;
  EXPECT_NE(NetApiBufferFree(&notOurs), static_cast<NET_API_STATUS>(NERR_Success));
  EXPECT_EQ(NetApiBufferFree(nullptr), static_cast<NET_API_STATUS>(NERR_Success));
  second.Reset();
  const StandinStats stats = m_control.stats();
  EXPECT_EQ(stats.buffersOutstanding, 0u);
  EXPECT_EQ(stats.freesOfUnknown, 1u);
  EXPECT_EQ(stats.freesOfNull, 1u);
}

TEST_F(StandinTest, DelayedCallLeavesTheOthersFreeUntilResetEndsIt) {
  m_control.setScenario("delay\tsession\t600000\nsessions\t1\tPC\nshares\t1\tS\n");
  Result delayed;
  std::thread worker([&] {
    NetBuffer buffer;
    delayed = Sessions(buffer);
  });
  ASSERT_TRUE(WaitFor([&] { return m_control.calls(StandinFunction::NetSessionEnum).inside == 1; }));
  NetBuffer shares;
  EXPECT_EQ(Shares(shares).entries, 1u);
  m_control.reset();
  worker.join();
  EXPECT_EQ(delayed.entries, 1u);
  EXPECT_EQ(m_control.calls(StandinFunction::NetSessionEnum).inside, 0u);
}

TEST_F(StandinTest, ServesThreeThreadsAtOnce) {
  m_control.setScenario("sessions\t20\tPC\nfiles\t20\tC:\\f\nshares\t20\tS\n");
  std::vector<std::thread> threads;
  std::vector<int> wrong(3, 0);
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([t, &wrong] {
      for (int i = 0; i < 300; ++i) {
        NetBuffer buffer;
        const Result r = t == 0 ? Sessions(buffer) : t == 1 ? Files(buffer) : Shares(buffer);
        if (r.entries != 20) ++wrong[static_cast<std::size_t>(t)];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(3, 0));
  EXPECT_EQ(m_control.calls(StandinFunction::NetFileEnum).calls, 300u);
  EXPECT_EQ(m_control.stats().buffersFreed, 900u);
}

}  // namespace
