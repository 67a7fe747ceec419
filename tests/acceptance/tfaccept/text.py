"""Names and paths as the user reads them: every script on screen under a Cyrillic code page,
and long paths cut in their middle with the whole path in a tooltip."""

import re

from . import check
from .logs import SHARED_FILE_LOG
from .probe import MAIN_WINDOW
from .steps import (GRID_AND_FULL_ROW, IDC_FILE_LIST, IDC_SESSION_LIST, IDC_SHARE_LIST,
                    end_with_exit, expect_page_shown, log_ending_with, rows_of)

LATIN1 = "C:\\caf\u00e9\\PC-\u00e9-\u00dc"
GREEK = "\u03a9MEGA \u03b4\u03ae"
CYRILLIC = "\u0418\u0432\u0430\u043d"
CJK = "\u65e5\u672c\u8a9e"
EMOJI = "\U0001F600"
WINDOWS_ONLY = "\u20ac \u2013"  # in the Windows code pages, not in Latin-1

FOLDER = "Z:\\srv\\samba\\projects\\2026\\quarterly-reports\\finance\\drafts\\"
TOOLTIP_WAIT_MS = 10000


def wait_cells(fx, control_id, count, timeout=15):
    def probe():
        rows = fx.probe.cells(MAIN_WINDOW, control_id)
        return len(rows) == count, rows
    return check.wait_until(f"list {control_id} to show {count} row(s)", probe, timeout)


def code_page_names(fx):
    """Under code page 1251 the cells give back every character in UTF-16; the shared-file log
    keeps its bytes (a character up to U+00FF as that byte, any other one "?")."""
    file_path = "C:\\" + GREEK + "\\" + CJK + "\\" + EMOJI + WINDOWS_ONLY + ".txt"
    share_path = LATIN1 + EMOJI
    fx.fresh_state(settings={"EnableSharedFileLog": 1})
    fx.scenario([
        ("session", LATIN1, GREEK, 1, 0, 0),
        ("session", CJK + EMOJI, CYRILLIC, 2, 0, 0),
        ("file", 1, 1, 0, file_path, CYRILLIC),
        ("share", CYRILLIC, WINDOWS_ONLY, share_path, 3),
    ])
    proc = fx.start()
    fx.wait_main_window(proc)

    sessions = wait_cells(fx, IDC_SESSION_LIST, 2)
    check.equal("session names", [[CJK + EMOJI, CYRILLIC], [LATIN1, GREEK]],
                [row[:2] for row in sessions])
    # An 8-bit reader gets the system's code page: Cyrillic as its bytes in 1251.
    eight_bit = rows_of(fx, IDC_SESSION_LIST, 2)[0][1].encode("latin-1")
    check.equal("8-bit text of a Cyrillic name (code page 1251)", CYRILLIC.encode("cp1251"), eight_bit)
    for index, control_id, expected in (
            (1, IDC_FILE_LIST, [[file_path, CYRILLIC, "0", "Read"]]),
            (2, IDC_SHARE_LIST, [[CYRILLIC, WINDOWS_ONLY, share_path, "3"]])):
        fx.probe.select_tab(MAIN_WINDOW, index)
        expect_page_shown(fx, control_id)
        check.equal(f"cells of list {control_id}", expected,
                    wait_cells(fx, control_id, len(expected), timeout=25))
        fx.settle_for_screenshot()
        fx.screenshot(f"tab-{index}")

    narrow = b"????"  # the user
    log_ending_with(fx, SHARED_FILE_LOG, rb"User " + re.escape(narrow) +
                    rb" has started accessing shared file C:\\\?MEGA \?\?\\\?\?\?\\\?\? \?\.txt\r\n")
    end_with_exit(fx, proc, "button")


def long_paths(fx):
    """Two paths that differ only at their ends stay apart on screen when their column is too
    narrow for them (cut at the end they would be drawn alike), and the whole path shows in a
    tooltip over a cut cell; a path that fits has none. What the test sees of the ellipsis is
    the pixels of the two cells, not the characters drawn. The lists keep their styles."""
    a = FOLDER + "budget-summary-A.xlsx"
    b = FOLDER + "budget-summary-B.xlsx"
    fx.fresh_state()
    fx.scenario([
        ("file", 1, 1, 0, a, "ann"),
        ("file", 2, 1, 0, b, "ann"),
        ("file", 3, 1, 0, "C:\\a.txt", "ann"),
        ("share", "a", "", FOLDER + "archive-A", 0),
        ("share", "b", "", FOLDER + "archive-B", 0),
    ])
    proc = fx.start()
    fx.wait_main_window(proc)

    for index, control_id, column, cut_rows, fitting_row, paths in (
            (1, IDC_FILE_LIST, 0, (1, 2), 0, [b, a]),
            (2, IDC_SHARE_LIST, 2, (0, 1), None, [FOLDER + "archive-B", FOLDER + "archive-A"])):
        fx.probe.select_tab(MAIN_WINDOW, index)
        expect_page_shown(fx, control_id)
        rows = wait_cells(fx, control_id, len(paths) + (fitting_row is not None), timeout=25)
        check.equal(f"list {control_id}: the whole paths in the cells",
                    paths, [rows[r][column] for r in cut_rows])
        before = fx.probe.list_view(MAIN_WINDOW, control_id)
        check.equal(f"list {control_id}: extended style", GRID_AND_FULL_ROW, before.exstyle)

        fx.settle_for_screenshot()
        fx.screenshot(f"tab-{index}")
        width, _, pixels = fx.capture()
        def cell_pixels(row):
            left, top, right, bottom = fx.probe.cell_rect(MAIN_WINDOW, control_id, row, column)
            return [pixels[(y * width + left + 1) * 3:(y * width + right - 1) * 3]
                    for y in range(top + 1, bottom - 1)]
        check.true(f"list {control_id}: the ends of two cut paths are drawn",
                   cell_pixels(cut_rows[0]) != cell_pixels(cut_rows[1]))

        for row, path in zip(cut_rows, paths):
            check.equal(f"list {control_id}: tooltip over row {row}", path,
                        fx.probe.tooltip(MAIN_WINDOW, control_id, row, column, TOOLTIP_WAIT_MS))
        if fitting_row is not None:
            check.equal(f"list {control_id}: tooltip over a path that fits", None,
                        fx.probe.tooltip(MAIN_WINDOW, control_id, fitting_row, column, 3000))
        after = fx.probe.list_view(MAIN_WINDOW, control_id)
        check.equal(f"list {control_id}: styles after the tooltips", (before.style, before.exstyle),
                    (after.style, after.exstyle))
    end_with_exit(fx, proc, "button")
