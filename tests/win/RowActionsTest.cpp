// What the user does with the selected rows: the rows' menu, the question before a session is
// disconnected or a file closed, the calls made and what a refusal says, and Copy.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "monitors/DlgFile.h"
#include "monitors/DlgSession.h"
#include "monitors/RowActions.h"
#include "res/resource.h"
#include "tests/win/support/ModalDriver.h"
#include "tests/win/support/PageTest.h"

namespace wintest {
namespace {

constexpr unsigned kCycleWait = 15000;
using Kind = ModalStep::Kind;

// The system's own wording for a code, as a failure box is expected to quote it. The buffer starts
// zeroed, so a code the system has no text for gives an empty string.
std::string SystemText(DWORD code) {
  char text[512] = {};
  ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                   sizeof text, nullptr);
  std::string result = text;
  // System texts end in a line break, which need not be in the box: "Access is denied.\r\n" is
  // looked for as "Access is denied."
  while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == ' ')) {
    result.pop_back();
  }
  return result;
}

// An empty part is found in every text, so an expected text that may be empty needs a substitute
// before it is passed here.
bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The menu and the boxes run inside the message OpenMenu sends, which returns only when they are
// gone. A ModalDriver holding the answers must therefore exist before that call, and what it saw
// is checked afterwards. The log in m_standin tells which system calls the action made.
class RowActions : public PageTest {
 protected:
  void SetUp() override {
    // The clipboard outlives a test, so it is emptied first: text found there later was put there
    // by this test.
    PageTest::SetUp();
    ClearClipboard();
  }
  void TearDown() override {
    // A test creates only the pages it needs, so either window may be missing. The pages have
    // m_host as their parent and go before the base class takes down the rest.
    if (m_sessions.m_hWnd) m_sessions.DestroyWindow();
    if (m_files.m_hWnd) m_files.DestroyWindow();
    PageTest::TearDown();
  }
  // The menu the keyboard opens in the list (Shift+F10 or the menu key).
  static void OpenMenu(HWND list) {
    ::SendMessageA(list, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), MAKELPARAM(-1, -1));
  }
  static void Select(HWND list, std::initializer_list<int> rows) {
    // Item -1 addresses all rows, so the selection of an earlier step is dropped first. A list has
    // one focused row, so the focus moves along with each row set: {0, 1} selects both and leaves
    // the focus on row 1.
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
    for (int row : rows) ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }

  DlgSession m_sessions;
  DlgFile m_files;
  StandinControl m_standin;
};

// The fields are client, user, file count, and active and idle seconds. The list shows the buffer
// in reverse, so row 0 is C, row 1 is \\B and row 2 is A. Only B comes with leading backslashes,
// which puts both spellings of a client to the test.
const char kSessions[] =
    "session\tA\tu1\t0\t5\t0\n"
    "session\t\\\\B\tu2\t0\t5\t0\n"
    "session\tC\tu3\t0\t5\t0\n";

TEST_F(RowActions, DisconnectAsksOnceThenEndsEachSelectedSessionAndSaysNothingOnSuccess) {
  ASSERT_NO_FATAL_FAILURE(SetScenario(kSessions));
  ASSERT_TRUE(m_sessions.Create(IDD_SESSION, &m_host));
  const HWND list = ListOf(m_sessions, IDC_SESSION_LIST);
  ASSERT_TRUE(PumpUntil([&] { return ItemCount(list) == 3; }, kCycleWait));  // C, \\B, A
  {
    // A menu step carries the position of the item to choose, 0 for the action and 1 for Copy; -1
    // chooses none.
    const ModalDriver driver({{Kind::Menu, -1}});
    OpenMenu(list);
    ASSERT_EQ(driver.Menus().size(), 1u);
    EXPECT_EQ(driver.Menus()[0].items, (std::vector<std::string>{"Disconnect...", "Copy"}));
    EXPECT_EQ(driver.Menus()[0].grayed, (std::vector<bool>{true, true})) << "nothing is selected";
  }
  // C and \\B are selected and A is not, so the user u1 must not turn up in the question.
  Select(list, {0, 1});
  {
    const ModalDriver driver({{Kind::Menu, 0}, {Kind::Box, IDCANCEL}});
    OpenMenu(list);
    EXPECT_TRUE(driver.AllStepsDone());
    EXPECT_EQ(driver.Menus().at(0).grayed, (std::vector<bool>{false, false}));
    ASSERT_EQ(driver.Boxes().size(), 1u);
    const SeenBox box = driver.Boxes()[0];
    EXPECT_EQ(box.caption, "Tallowfen");
    EXPECT_EQ(box.owner, m_host.m_hWnd) << "the main window owns the question";
    EXPECT_EQ(box.buttons, (std::vector<int>{IDOK, IDCANCEL}));
    EXPECT_TRUE(Contains(box.text, "\"u3\" on \"C\"")) << box.text;
    EXPECT_TRUE(Contains(box.text, "\"u2\" on \"\\\\B\"")) << box.text;
    EXPECT_FALSE(Contains(box.text, "u1")) << box.text;
    EXPECT_TRUE(Contains(box.text, "may lose unsaved data")) << box.text;
  }
  EXPECT_EQ(m_standin.actions(), "") << "a cancelled question ends nothing";
  {
    // The rows are not selected again: the selection has to survive the cancelled question.
    const ModalDriver driver({{Kind::Menu, 0}, {Kind::Box, IDOK}});
    OpenMenu(list);
    EXPECT_TRUE(driver.AllStepsDone());
    EXPECT_EQ(driver.Boxes().size(), 1u) << "a success says nothing";
  }
  // The calls follow the rows from the top. C gains two backslashes while \\B keeps the pair it
  // has, so the prefix must not be added blindly.
  EXPECT_EQ(m_standin.actions(),
            "NetSessionDel server=null client=\"\\\\C\" user=\"u3\" status=0\n"
            "NetSessionDel server=null client=\"\\\\B\" user=\"u2\" status=0\n");
  EXPECT_EQ(ItemCount(list), 3) << "the rows go with the next cycle that no longer sees them";
}

// The system names a session by client and user only: two sessions of one pair are ended by
// one call. Closing files asks once for all of them, so the owner's end, which cancels the
// question, ends the whole action.
TEST_F(RowActions, OneCallPerClientAndUserAndOneQuestionForAllSelectedFiles) {
  // In the list row 0 is u2, and rows 1 and 2 are both u1, told apart by their active times of 5
  // and 9 seconds: three rows, but two pairs.
  ASSERT_NO_FATAL_FAILURE(SetScenario(
      "session\tA\tu1\t0\t5\t0\n"
      "session\tA\tu1\t0\t9\t0\n"
      "session\tA\tu2\t0\t5\t0\n"));
  ASSERT_TRUE(m_sessions.Create(IDD_SESSION, &m_host));
  const HWND list = ListOf(m_sessions, IDC_SESSION_LIST);
  ASSERT_TRUE(PumpUntil([&] { return ItemCount(list) == 3; }, kCycleWait));
  m_standin.reset();
  Select(list, {0, 1, 2});
  {
    const ModalDriver driver({{Kind::Menu, 0}, {Kind::Box, IDOK}});
    OpenMenu(list);
    EXPECT_TRUE(driver.AllStepsDone());
    EXPECT_EQ(driver.Boxes().size(), 1u) << "a false failure was reported";
  }
  const std::string actions = m_standin.actions();
  // The log has one line for a call, so counting line breaks counts calls. Their order is left
  // open here.
  EXPECT_EQ(std::count(actions.begin(), actions.end(), '\n'), 2) << actions;
  EXPECT_TRUE(Contains(actions, "client=\"\\\\A\" user=\"u1\" status=0")) << actions;
  EXPECT_TRUE(Contains(actions, "client=\"\\\\A\" user=\"u2\" status=0")) << actions;

  // The files page selects one row at a time; the action itself takes any number.
  ASSERT_NO_FATAL_FAILURE(SetScenario(""));
  // The number in the third part is the file's id: 7 and 8 come back as id=7 and id=8 in the log.
  const std::vector<ListRow> files = {{{u"C:\\share\\a.doc", u"ann"}, {}, {u"", u"", 7}},
                                      {{u"C:\\share\\b.doc", u"bob"}, {}, {u"", u"", 8}}};
  // The log and the driver start afresh for each answer, so the calls and boxes of one round are
  // not counted in the other. CloseFiles is called directly, hence no menu step.
  for (const int answer : {IDCANCEL, IDOK}) {
    m_standin.reset();
    const ModalDriver driver({{Kind::Box, answer}});
    CloseFiles(m_host.m_hWnd, files);
    EXPECT_TRUE(driver.AllStepsDone());
    ASSERT_EQ(driver.Boxes().size(), 1u) << "a question per file";
    EXPECT_TRUE(Contains(driver.Boxes()[0].text, "these 2 files")) << driver.Boxes()[0].text;
    const std::string closed = m_standin.actions();
    if (answer == IDCANCEL) {
      EXPECT_EQ(closed, "") << "a cancelled question closes nothing";
    } else {
      EXPECT_EQ(closed, "NetFileClose server=null id=7 status=0\nNetFileClose server=null id=8 status=0\n");
    }
  }
}

// Access denied, and a session or file that went before the call: the system's text in a box
// owned by the main window, and the rows as they were.
TEST_F(RowActions, ARefusedDisconnectOrCloseSaysWhyInTheSystemsWords) {
  // The scenario line sets the status the call returns, and code must be the same number, since
  // the expected text and log line are built from it.
  struct Case {
    const char* result;
    DWORD code;
  };
  for (const Case c : {Case{"session-del-result\t5\n", 5}, Case{"session-del-result\t2312\n", 2312}}) {
    ASSERT_NO_FATAL_FAILURE(SetScenario(std::string(kSessions) + c.result));
    // The page made in the first round also serves the second.
    if (!m_sessions.m_hWnd) {
      ASSERT_TRUE(m_sessions.Create(IDD_SESSION, &m_host));
    }
    const HWND list = ListOf(m_sessions, IDC_SESSION_LIST);
    ASSERT_TRUE(PumpUntil([&] { return ItemCount(list) == 3; }, kCycleWait));
    Select(list, {2});
    m_standin.reset();
    ASSERT_NO_FATAL_FAILURE(SetScenario(std::string(kSessions) + c.result));
    // The first OK accepts the question and the second closes the failure box, which is therefore
    // Boxes()[1].
    const ModalDriver driver({{Kind::Menu, 0}, {Kind::Box, IDOK}, {Kind::Box, IDOK}});
    OpenMenu(list);
    ASSERT_EQ(driver.Boxes().size(), 2u) << c.code;
    const SeenBox failure = driver.Boxes()[1];
    EXPECT_EQ(failure.caption, "Tallowfen");
    EXPECT_EQ(failure.owner, m_host.m_hWnd);
    EXPECT_EQ(failure.buttons, (std::vector<int>{IDOK}));
    EXPECT_TRUE(Contains(failure.text, "Could not disconnect user \"u1\" on \"A\"")) << failure.text;
    const std::string why = SystemText(c.code);
    // Without a system text the box must show the bare number, such as 2312.
    const std::string expected = why.empty() ? std::to_string(c.code) : why;
    EXPECT_TRUE(Contains(failure.text, expected)) << failure.text;
    EXPECT_EQ(m_standin.actions(), "NetSessionDel server=null client=\"\\\\A\" user=\"u1\" status=" +
                                       std::to_string(c.code) + "\n");
    EXPECT_EQ(ItemCount(list), 3);
  }

  // The fields are id, permissions, lock count, path and user.
  ASSERT_NO_FATAL_FAILURE(SetScenario("file\t7\t3\t1\tC:\\share\\report.doc\tann\nfile-close-result\t2314\n"));
  ASSERT_TRUE(m_files.Create(IDD_FILE, &m_host));
  const HWND files = ListOf(m_files, IDC_FILE_LIST);
  ASSERT_TRUE(PumpUntil([&] { return ItemCount(files) == 1; }, kCycleWait));
  m_standin.reset();
  ASSERT_NO_FATAL_FAILURE(SetScenario("file\t7\t3\t1\tC:\\share\\report.doc\tann\nfile-close-result\t2314\n"));
  {
    const ModalDriver driver({{Kind::Menu, -1}});
    OpenMenu(files);
    EXPECT_EQ(driver.Menus().at(0).items, (std::vector<std::string>{"Close File...", "Copy"}));
    EXPECT_EQ(driver.Menus().at(0).grayed, (std::vector<bool>{true, true}));
  }
  Select(files, {0});
  const ModalDriver driver({{Kind::Menu, 0}, {Kind::Box, IDOK}, {Kind::Box, IDOK}});
  OpenMenu(files);
  ASSERT_EQ(driver.Boxes().size(), 2u);
  const SeenBox question = driver.Boxes()[0];
  EXPECT_EQ(question.owner, m_host.m_hWnd);
  // A single file is named with its path and user, where two files gave only their number.
  EXPECT_TRUE(Contains(question.text, "\"C:\\share\\report.doc\", open by user \"ann\"")) << question.text;
  EXPECT_TRUE(Contains(driver.Boxes()[1].text, "Could not close \"C:\\share\\report.doc\"")) << driver.Boxes()[1].text;
  EXPECT_EQ(m_standin.actions(), "NetFileClose server=null id=7 status=2314\n");
  EXPECT_EQ(ItemCount(files), 1);
}

TEST_F(RowActions, CopyPutsTheTitlesAndTheSelectedRowsOnTheClipboardFromTheMenuAndCtrlC) {
  ASSERT_NO_FATAL_FAILURE(SetScenario(
      "file\t1\t1\t0\tC:\\a.txt\tann\n"
      "file\t2\t2\t4\tC:\\b.txt\tbob\n"));
  ASSERT_TRUE(m_files.Create(IDD_FILE, &m_host));
  const HWND list = ListOf(m_files, IDC_FILE_LIST);
  ASSERT_TRUE(PumpUntil([&] { return ItemCount(list) == 2; }, kCycleWait));
  // Row 1 is a.txt, the first in the scenario.
  Select(list, {1});
  {
    const ModalDriver driver({{Kind::Menu, 1}});
    OpenMenu(list);
    EXPECT_TRUE(driver.AllStepsDone());
  }
  // Tabs part the columns and CR LF the lines, with none after the last row.
  EXPECT_EQ(ClipboardText(),
            "File Path\tUser Name\tLock Count\tPermissions\r\nC:\\a.txt\tann\t0\tRead");

  // Otherwise the menu's copy could pass for one made by Ctrl+C.
  ClearClipboard();
  Select(list, {0});
  BYTE keys[256] = {};
  ::GetKeyboardState(keys);
  // A sent WM_KEYDOWN leaves the key state alone, so Ctrl is set by hand in this thread's table;
  // the high bit, 0x80, means down.
  keys[VK_CONTROL] = 0x80;
  ::SetKeyboardState(keys);
  ::SendMessageA(list, WM_KEYDOWN, 'C', 1);
  // Left down, Ctrl would colour later key messages on this thread.
  keys[VK_CONTROL] = 0;
  ::SetKeyboardState(keys);
  EXPECT_EQ(ClipboardText(),
            "File Path\tUser Name\tLock Count\tPermissions\r\nC:\\b.txt\tbob\t4\tRead/Write");

  ASSERT_NO_FATAL_FAILURE(SetScenario(kSessions));
  ASSERT_TRUE(m_sessions.Create(IDD_SESSION, &m_host));
  const HWND sessions = ListOf(m_sessions, IDC_SESSION_LIST);
  ASSERT_TRUE(PumpUntil([&] { return ItemCount(sessions) == 3; }, kCycleWait));
  // Row 1 is left out, so the copy has to cope with a gap in the selection.
  Select(sessions, {0, 2});
  {
    const ModalDriver driver({{Kind::Menu, 1}});
    OpenMenu(sessions);
  }
  const std::string copied = ClipboardText();
  const std::string titles = "Remote Host\tUser Name\tFile Count\tStart Time\tActive Time\tIdle Time\r\n";
  // The time columns depend on the clock, so only the titles and the steady fields of the rows are
  // compared.
  ASSERT_EQ(copied.compare(0, titles.size(), titles), 0) << copied;
  EXPECT_TRUE(Contains(copied, "\r\nC\tu3\t0\t")) << copied;
  EXPECT_TRUE(Contains(copied, "\tu1\t0\t")) << copied;
  EXPECT_LT(copied.find("\tu3\t"), copied.find("\tu1\t")) << "rows top first";
  EXPECT_FALSE(Contains(copied, "u2")) << copied;
}

}  // namespace
}  // namespace wintest
