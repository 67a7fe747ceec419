"""The acceptance cases. Each takes a Fixture, drives the program and raises CaseFailure."""

import re
import time

from . import check
from .catalogue import catalogue
from .dialogs import (about, enter_key, settings_dialog, settings_save_failure,
                      view_log_editor)
from .logs import SESSION_LOG, SHARED_FILE_LOG, block, earlier_block, seconds
from .shell import alert, buttons, hidden_window_dialogs, taskbar_created, tray
from .text import code_page_names, long_paths
from .steps import (FILE_COLUMNS, IDC_FILE_LIST, IDC_SESSION_LIST, IDC_SHARE_LIST, SESSION_COLUMNS,
                    SHARE_COLUMNS, TAB_TEXTS, TIMESTAMP_TEXT, CLOCK_TOLERANCE, banner_written,
                    end_with_exit, expect_columns, expect_log, expect_page_shown,
                    expect_quiet_block, expect_registration, log_ending_with, rows_of)
from .probe import MAIN_WINDOW
from .wine import SETTINGS_KEY

# Cases that need parts of the program that are not there yet, or that find a known fault:
# skipped (exit 77) unless asked for with --include-pending. Put a case's name here while its
# part is being written or fixed.
PENDING: set[str] = set()


# --- cases -------------------------------------------------------------------------------------

def start(fx):
    """A first start with no stored settings: defaults, start-at-log-on registration, window."""
    fx.fresh_state()
    # A blank in the folder: the registration must quote the path.
    exe = fx.install(fx.dir + "/Program Files")
    proc = fx.start(exe)
    fx.wait_main_window(proc)

    expect_registration(fx, "first start (RunStartup defaults to on)", registered=True)
    check.equal(f"{SETTINGS_KEY} after a start with defaults (nothing is written at start)",
                None, fx.wine.reg_values(SETTINGS_KEY))

    top = fx.probe.top(MAIN_WINDOW)
    check.equal("visible main windows", 1, len([w for w in top if w[2]]))
    check.equal("main window class", "#32770", top[0][3])
    check.true("main window title", top[0][4].startswith("Tallowfen v1.1 - ") and
               len(top[0][4]) > len("Tallowfen v1.1 - "), repr(top[0][4]))

    tabs = expect_page_shown(fx, IDC_SESSION_LIST)
    check.equal("tab items", TAB_TEXTS, tabs.items)
    check.equal("selected tab", 0, tabs.selected)
    view = expect_columns(fx, IDC_SESSION_LIST, SESSION_COLUMNS)
    check.equal("session rows with no session", [], view.rows)

    icons = fx.probe.icons(MAIN_WINDOW)
    if icons is None:
        print("NOTE: window icons not checked: WM_GETICON gets no answer across processes here")
    else:
        check.true("window icons set", icons["small"] != 0 and icons["big"] != 0, icons)
        check.equal("small window icon (the normal icon, as the big one)", icons["big"],
                    icons["small"])
    fx.settle_for_screenshot()
    fx.screenshot("main-window")

    banner_written(fx, SESSION_LOG)
    end_with_exit(fx, proc, "button")
    check.equal(f"{SETTINGS_KEY} after the end (nothing is written at exit)", None,
                fx.wine.reg_values(SETTINGS_KEY))
    expect_quiet_block(fx, SESSION_LOG)
    expect_quiet_block(fx, SHARED_FILE_LOG)


def second_instance(fx):
    """A second start while the first runs: one box, exit code 0, no trace."""
    fx.fresh_state()
    first = fx.start()
    fx.wait_main_window(first)
    banner_written(fx, SESSION_LOG)
    banner_written(fx, SHARED_FILE_LOG)
    logs_before = (fx.read_log(SESSION_LOG), fx.read_log(SHARED_FILE_LOG))
    task_before = fx.wine.startup_task()
    check.true("start-at-log-on task after the first start", task_before is not None, None)

    second = fx.start()
    box = fx.probe.messagebox("Tallowfen", 40000)
    check.true("a message box with caption \"Tallowfen\" from the second start", box is not None,
               fx.probe.last_error)
    check.equal("message box text", "Tallowfen is already running", box.get("text"))
    check.equal("message box buttons (id, text)", [(1, "OK")], box["buttons"])
    check.true("message box shows an icon", box.get("icon", 0) != 0, box)
    check.equal("exit code of the second instance", 0, fx.wait_exit(second, "OK in its box"))

    check.equal("first instance still running", None, first.poll())
    windows = fx.probe.top(MAIN_WINDOW)
    check.equal("main windows after the second start (visible?)", [True], [w[2] for w in windows])
    check.equal("logs after the second start",
                logs_before, (fx.read_log(SESSION_LOG), fx.read_log(SHARED_FILE_LOG)))
    check.equal("start-at-log-on task after the second start", task_before,
                fx.wine.startup_task())
    check.equal(f"{SETTINGS_KEY} after the second start", None, fx.wine.reg_values(SETTINGS_KEY))

    end_with_exit(fx, first, "close")
    expect_quiet_block(fx, SESSION_LOG)
    expect_quiet_block(fx, SHARED_FILE_LOG)


def session(fx):
    """One session comes and goes: its row, the connected and disconnected lines, the footer."""
    client, user = "WS-ALPHA", "j\u00f6rg"
    fx.fresh_state()
    # As a server counts it: the session began 3725 s ago and its active time grows.
    begun = int(time.time()) - 3725
    fx.scenario([("session-times", "started"), ("session", client, user, 3, begun, 59)])
    proc = fx.start()
    fx.wait_main_window(proc)

    rows = rows_of(fx, IDC_SESSION_LIST, 1)
    seen_at = time.time()
    row = rows[0]
    check.equal("session row (all but the times that move with the clock)",
                [client, user, "3", "00h 00m 59s"], row[:3] + row[5:])
    check.near("Active Time (seconds)", seen_at - begun, duration_seconds(row[4]),
               CLOCK_TOLERANCE)
    check.true("Start Time is a 20-character timestamp",
               len(row[3]) == 20 and TIMESTAMP_TEXT.fullmatch(row[3]), repr(row[3]))
    check.near("Start Time (seconds since the epoch)", begun, seconds(row[3]), CLOCK_TOLERANCE)
    fx.settle_for_screenshot()
    fx.screenshot("one-session")

    # Loose waits for the lines; the whole file is compared byte for byte at the end.
    log_ending_with(fx, SESSION_LOG, rb"is connected from host WS-ALPHA *\r\n")

    fx.scenario([])
    rows_of(fx, IDC_SESSION_LIST, 0)
    gone_at = time.time()
    log_ending_with(fx, SESSION_LOG, rb"is disconnected from host WS-ALPHA *\r\n")

    end_with_exit(fx, proc, "escape")
    events = [("connected", user, client), ("disconnected", user, client)]
    match = expect_log(fx, SESSION_LOG, block(SESSION_LOG, events))
    started, connected, disconnected, stopped = (seconds(t) for t in match.groups())
    check.near("connected line's time (the session's start)", begun, connected, CLOCK_TOLERANCE)
    check.equal("connected line's time (the row's Start Time)", row[3],
                match.group(2).decode("ascii"))
    check.near("disconnected line's time (the cycle that found it gone)", gone_at, disconnected,
               CLOCK_TOLERANCE)
    check.true("banner, disconnected and footer times in order",
               started <= disconnected <= stopped, match.groups())
    expect_quiet_block(fx, SHARED_FILE_LOG)


def duration_seconds(text):
    """The seconds of a shown duration, "01h 02m 05s"."""
    hours, minutes, secs = (int(part[:-1]) for part in text.split())
    return hours * 3600 + minutes * 60 + secs


def faulty_session_time(fx):
    """A session time larger than the seconds since 1970 (a faulty server): the Start Time in
    the row and in the connected line is still a 20-character timestamp, the earliest moment
    the time conversion accepts; the Active Time shows the number as it came."""
    client, user = "WS-FAULTY", "mallory"
    fx.fresh_state()
    fx.scenario([("session", client, user, 1, 4294967295, 0)])
    proc = fx.start()
    fx.wait_main_window(proc)

    row = rows_of(fx, IDC_SESSION_LIST, 1)[0]
    check.equal("session row (all but Start Time)",
                [client, user, "1", "1193046h 28m 15s", "00h 00m 00s"], row[:3] + row[4:])
    check.true("Start Time is a 20-character timestamp at the start of 1970 (or the last "
               "hours of 1969 west of UTC)",
               len(row[3]) == 20 and TIMESTAMP_TEXT.fullmatch(row[3]) and
               row[3][-4:] in ("1969", "1970"), repr(row[3]))
    log_ending_with(fx, SESSION_LOG, rb"is connected from host WS-FAULTY *\r\n")

    end_with_exit(fx, proc, "button")
    match = expect_log(fx, SESSION_LOG, block(SESSION_LOG, [("connected", user, client)]))
    check.equal("connected line's time (the row's Start Time)", row[3],
                match.group(2).decode("ascii"))


# ClearLog as stored, and whether the existing logs are replaced. Only exactly 1 turns it on.
CLEAR_LOG_TABLE = [
    ("ClearLog=1", 1, True),
    ("ClearLog absent", None, False),
    ("ClearLog=2", 2, False),
]


def clear_log(fx):
    """Existing logs are deleted at start only when ClearLog is exactly 1, else appended to."""
    for label, stored, cleared in CLEAR_LOG_TABLE:
        earlier = {log: earlier_block(log) for log in (SESSION_LOG, SHARED_FILE_LOG)}
        fx.fresh_state(settings=None if stored is None else {"ClearLog": stored}, logs=earlier)
        proc = fx.start()
        fx.wait_main_window(proc)
        banner_written(fx, SESSION_LOG)
        banner_written(fx, SHARED_FILE_LOG)
        end_with_exit(fx, proc, "close")
        for log in (SESSION_LOG, SHARED_FILE_LOG):
            try:
                expect_quiet_block(fx, log, before=b"" if cleared else earlier[log])
            except check.CaseFailure as failure:
                raise check.CaseFailure(f"[{label}] {failure}") from None


# RunStartup as stored, and whether the start runs the registration: the task, and the end of
# an earlier version's run-at-startup value. Only exactly 0 turns it off.
RUN_STARTUP_TABLE = [
    ("RunStartup=0", 0, False),
    ("RunStartup=2", 2, True),
]


def run_startup_off(fx):
    """Off, the start registers nothing and leaves an earlier version's value alone; any number
    but 0 reads on, registers the task and removes that value."""
    elsewhere = '"C:\\elsewhere\\Tallowfen.exe"'
    for label, stored, registered in RUN_STARTUP_TABLE:
        fx.fresh_state(settings={"RunStartup": stored}, run_value=elsewhere)
        proc = fx.start()
        fx.wait_main_window(proc)
        expect_registration(fx, f"[{label}]", registered,
                            None if registered else ("REG_SZ", elsewhere))
        end_with_exit(fx, proc, "button")


def files_and_shares(fx):
    """The other two pages: rows, the shared-file log, shares coming and going, tab switching."""
    path = "C:\\Shares\\Docs\\plan.txt"
    other = "C:\\Shares\\Docs\\Notes.TXT"
    base = [
        ("session", "WS-BETA", "alice", 2, 10, 1),
        ("file", 11, 3, 1, path, "alice"),     # read and write
        ("file", 12, 1, 0, path, "bob"),       # read only
        ("file", 13, 4, 2, other, "bob"),      # the create bit alone
    ]
    docs = ("share", "DOCS", "Team documents", "C:\\Shares\\Docs", 2)
    public = ("share", "PUBLIC", "", "C:\\Shares\\Public", 0)
    fx.fresh_state()
    fx.scenario(base + [docs])
    proc = fx.start()
    fx.wait_main_window(proc)
    rows_of(fx, IDC_SESSION_LIST, 1)

    for index, list_id, columns in ((1, IDC_FILE_LIST, FILE_COLUMNS),
                                    (2, IDC_SHARE_LIST, SHARE_COLUMNS)):
        fx.probe.select_tab(MAIN_WINDOW, index)
        tabs = expect_page_shown(fx, list_id)
        check.equal("selected tab", index, tabs.selected)
        expect_columns(fx, list_id, columns)
        fx.settle_for_screenshot()
        fx.screenshot(f"tab-{index}")

    # Rows come in reverse order of the enumeration, the last record on top.
    check.equal("file rows", [
        [other, "bob", "2", "Read"],
        [path, "bob", "0", "Read"],
        [path, "alice", "1", "Read/Write"],
    ], rows_of(fx, IDC_FILE_LIST, 3))
    check.equal("share rows", [["DOCS", "Team documents", "C:\\Shares\\Docs", "2"]],
                rows_of(fx, IDC_SHARE_LIST, 1, timeout=25))

    fx.scenario(base + [docs, public])
    check.equal("share rows after a share is added", [
        ["PUBLIC", "", "C:\\Shares\\Public", "0"],
        ["DOCS", "Team documents", "C:\\Shares\\Docs", "2"],
    ], rows_of(fx, IDC_SHARE_LIST, 2, timeout=25))
    fx.scenario(base + [public])
    check.equal("share rows after a share is removed",
                [["PUBLIC", "", "C:\\Shares\\Public", "0"]],
                rows_of(fx, IDC_SHARE_LIST, 1, timeout=25))

    # alice closes the file; bob's two opens stay.
    fx.scenario([base[0], base[2], base[3], public])
    rows_of(fx, IDC_FILE_LIST, 2)
    log_ending_with(fx, SHARED_FILE_LOG, rb"has stopped accessing shared file " +
                    re.escape(path.encode()) + rb" *\r\n")

    fx.probe.select_tab(MAIN_WINDOW, 0)
    expect_page_shown(fx, IDC_SESSION_LIST)
    fx.settle_for_screenshot()
    fx.screenshot("tab-0-again")
    end_with_exit(fx, proc, "button")

    expect_log(fx, SESSION_LOG, block(SESSION_LOG, [("connected", "alice", "WS-BETA")]))
    expect_log(fx, SHARED_FILE_LOG, block(SHARED_FILE_LOG, [
        ("started", "alice", path), ("started", "bob", path), ("started", "bob", other),
        ("stopped", "alice", path)]))


CASES = {f.__name__: f for f in (start, second_instance, session, faulty_session_time,
                                 clear_log, run_startup_off, files_and_shares, settings_dialog,
                                 settings_save_failure, view_log_editor, about, enter_key,
                                 alert, tray, taskbar_created, hidden_window_dialogs, buttons,
                                 catalogue, code_page_names, long_paths)}
