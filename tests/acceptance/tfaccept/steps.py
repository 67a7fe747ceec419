"""Steps and constants the cases share: waits for rows and log lines, the pages, the end."""

import re

from resource_ids import IDC_FILE_LIST, IDC_SESSION_LIST, IDC_SHARE_LIST  # noqa: F401 (for the cases)

from . import check
from .logs import TIMESTAMP, block, file_pattern, seconds
from .probe import MAIN_WINDOW, SC_CLOSE, VK_ESCAPE
from .wine import RUN_KEY

IDCANCEL = 2

TAB_TEXTS = ["Active Sessions", "Accessed Files", "Shared Resources"]
SESSION_COLUMNS = [("Remote Host", 100), ("User Name", 100), ("File Count", 70),
                   ("Start Time", 130), ("Active Time", 100), ("Idle Time", 100)]
FILE_COLUMNS = [("File Path", 250), ("User Name", 150), ("Lock Count", 100),
                ("Permissions", 100)]
SHARE_COLUMNS = [("Share Name", 150), ("Description", 150), ("File Path", 200),
                 ("Connections", 98)]
GRID_AND_FULL_ROW = 0x21
TIMESTAMP_TEXT = re.compile(TIMESTAMP.decode())
# One poll cycle plus the probe's own round trips.
CLOCK_TOLERANCE = 5


def rows_of(fx, control_id, count, timeout=15):
    what = f"list {control_id} to show {count} row(s)"
    def probe():
        rows = fx.probe.list_view(MAIN_WINDOW, control_id).rows
        return len(rows) == count, rows
    return check.wait_until(what, probe, timeout)


def log_ending_with(fx, log, tail, timeout=15):
    """Waits until the log's last bytes match the regex tail (an event line just written)."""
    pattern = re.compile(tail + rb"\Z", re.DOTALL)
    def probe():
        content = fx.read_log(log)
        return content is not None and pattern.search(content) is not None, content
    return check.wait_until(f"{log} to end with {tail!r}", probe, timeout)


def banner_written(fx, log, timeout=15):
    return log_ending_with(fx, log, rb"logging started\r\n\r\n", timeout)


def pages(fx):
    """{list id: page window} of the main window's pages (the dialogs that hold the lists)."""
    found = {}
    for w in fx.probe.windows(MAIN_WINDOW):
        if w.cls == "SysListView32" and w.parent and w.parent.depth == 1:
            found[w.id] = w.parent
    return found


def expect_page_shown(fx, list_id):
    """Exactly the page of list_id is visible, over the tab control's display area."""
    tabs = fx.probe.tabs(MAIN_WINDOW)
    found = pages(fx)
    check.true(f"a page holding list {list_id}", list_id in found, f"pages found: {found}")
    visible = sorted(i for i, page in found.items() if page.visible)
    check.equal("lists whose page is visible", [list_id], visible)
    check.equal(f"rectangle of the page of list {list_id} (the tab display area)",
                tabs.display, found[list_id].rect)
    return tabs


def expect_columns(fx, list_id, columns):
    view = fx.probe.list_view(MAIN_WINDOW, list_id)
    check.equal(f"columns (title, width) of list {list_id}", columns, view.columns)
    check.equal(f"extended list-view style of list {list_id}", GRID_AND_FULL_ROW, view.exstyle)
    return view


def end_with_exit(fx, proc, how):
    if how == "escape":
        fx.probe.key(MAIN_WINDOW, IDCANCEL, VK_ESCAPE)
    elif how == "close":
        fx.probe.syscommand(MAIN_WINDOW, SC_CLOSE)
    else:
        fx.probe.click(MAIN_WINDOW, IDCANCEL)
    fx.wait_exit(proc, f"ending it with {how}")
    check.equal("main windows left after the end", [], fx.probe.top(MAIN_WINDOW))


def expect_log(fx, log, pattern_source, before=b""):
    content = fx.read_log(log)
    check.true(f"{log} exists", content is not None)
    return check.fullmatch(f"{log}, whole file", file_pattern(pattern_source, before=before),
                           content)


def expect_quiet_block(fx, log, before=b""):
    """A run without events: banner and footer only, in time order."""
    match = expect_log(fx, log, block(log), before=before)
    check.true(f"{log}: footer not before banner",
               seconds(match.group(1)) <= seconds(match.group(2)), match.groups())


# Of a task's definition Wine's scheduler keeps the settings only (no trigger, principal or
# action); the program's settings that keep it running are what shows the task is its own.
NO_TIME_LIMIT = "<ExecutionTimeLimit>PT0S</ExecutionTimeLimit>"


def expect_registration(fx, what, registered, run_value=None):
    """The start at log-on: the task "Tallowfen" present or absent; the run-at-startup value of
    an earlier version as given (None: absent)."""
    task = fx.wine.startup_task()
    if registered:
        check.true(f"{what}: the start-at-log-on task \"Tallowfen\" exists", task is not None,
                   "no task")
        check.true(f"{what}: the task is the program's (no time limit)", NO_TIME_LIMIT in task,
                   task)
    else:
        check.equal(f"{what}: the start-at-log-on task", None, task)
    check.equal(f"{what}: run-at-startup value", run_value,
                fx.wine.reg_value(RUN_KEY, "Tallowfen"))
