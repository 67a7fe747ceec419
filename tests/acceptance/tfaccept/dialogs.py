"""The settings dialog and the About box, driven through the main window."""

import os
import re
import shutil

from resource_ids import (ID_TRAY_ABOUT, IDC_ABOUT, IDC_SETTING, IDC_TAB, IDC_VIEW_SESSIONLOG,
                          IDC_VIEW_SHAREDFILELOG, IDM_ABOUTBOX)

from . import check
from .logs import SESSION_LOG, SHARED_FILE_LOG, earlier_block
from .probe import (MAIN_WINDOW, SC_KEYMENU, VK_END, VK_RETURN, WM_CLOSE, WM_COMMAND,
                    WM_KEYDOWN, WM_SYSCOMMAND, WS_DISABLED)
from .steps import (banner_written, end_with_exit, expect_quiet_block, expect_registration,
                    pages)
from .wine import RUN_KEY, SETTINGS_KEY

SETTINGS_TITLE = "Tallowfen Setting"
ABOUT_TITLE = "About Tallowfen"
IDOK = 1
IDCANCEL = 2

# Option, its check box, in the order the program writes them.
BOXES = [("RunStartup", 1004), ("MinTrayOnStart", 1009), ("PlaySound", 1008),
         ("ClearLog", 1007), ("EnableSessionLog", 1005), ("EnableSharedFileLog", 1006)]
LABELS = {"RunStartup": "Run this application at system startup",
          "MinTrayOnStart": "Minimize to tray on startup.",
          "PlaySound": "Play alert music when remote session is started",
          "ClearLog": "Clear logs at start of the application.",
          "EnableSessionLog": "Enable session logging",
          "EnableSharedFileLog": "Enable shared file access logging"}
DEFAULTS = {"RunStartup": 1, "MinTrayOnStart": 0, "PlaySound": 1, "ClearLog": 0,
            "EnableSessionLog": 1, "EnableSharedFileLog": 1}
MISSING_LOG_TEXT = {
    IDC_VIEW_SESSIONLOG:
        "Session Log file does not exist. Make sure you have enabled session logging",
    IDC_VIEW_SHAREDFILELOG:
        "Share Log file does not exist. Make sure you have enabled shared file logging",
}
MB_ICONINFORMATION_BOX = [(IDOK, "OK")]
PRESENT_LOG = {IDC_VIEW_SESSIONLOG: SESSION_LOG, IDC_VIEW_SHAREDFILELOG: SHARED_FILE_LOG}


# --- windows coming and going ------------------------------------------------------------------

def wait_shown(fx, title, what, timeout=15):
    def shown():
        windows = fx.probe.top(title)
        return any(w[2] for w in windows), windows
    return check.wait_until(what, shown, timeout)


def wait_gone(fx, title, what, timeout=15):
    """Until no window of that title is left (a modal run hides its box, then destroys it)."""
    check.wait_until(what, lambda: (not (windows := fx.probe.top(title)), windows), timeout)


def main_disabled(fx):
    return bool(fx.probe.windows(MAIN_WINDOW)[0].style & WS_DISABLED)


def expect_main_enabled(fx, what):
    check.wait_until(f"the main window enabled again after {what}",
                     lambda: (not main_disabled(fx), None), 10)


# --- settings dialog ---------------------------------------------------------------------------

def checks_for(options):
    """The box states that show options ({name: 0 or 1}), as {box id: BM_GETCHECK}."""
    return {box: options[name] for name, box in BOXES}


def open_settings(fx, what):
    fx.probe.click(MAIN_WINDOW, IDC_SETTING)
    wait_shown(fx, SETTINGS_TITLE, f"the settings dialog ({what})")
    check.true(f"main window disabled while the settings dialog is open ({what})",
               main_disabled(fx))
    return fx.probe.checks(SETTINGS_TITLE)


def set_boxes(fx, wanted):
    """Clicks the boxes whose state differs from wanted ({box id: state}), as a user would."""
    current = fx.probe.checks(SETTINGS_TITLE)
    for box, state in wanted.items():
        if current[box] != state:
            fx.probe.click(SETTINGS_TITLE, box)
    check.wait_until("the check boxes to follow the clicks",
                     lambda: ((now := fx.probe.checks(SETTINGS_TITLE)) == wanted, now), 10)


def close_settings(fx, button, what):
    fx.probe.click(SETTINGS_TITLE, button)
    wait_gone(fx, SETTINGS_TITLE, f"the settings dialog to close after {what}")
    expect_main_enabled(fx, what)


def stored_dwords(options):
    """What reg.exe shows for options written by the program."""
    return {name: ("REG_DWORD", f"0x{number:x}") for name, number in options.items()}


def expect_view_log(fx, button, box_expected):
    """Presses a View Log button: with box_expected, its one box (then dismissed); otherwise
    no box at all. Either way the dialog stays open."""
    fx.probe.click(SETTINGS_TITLE, button)
    label = f"View Log {button}"
    if box_expected:
        box = fx.probe.messagebox("Tallowfen", 10000)
        check.true(f"{label}: a message box with caption \"Tallowfen\"", box is not None,
                   fx.probe.last_error)
        check.equal(f"{label}: message box text", MISSING_LOG_TEXT[button], box.get("text"))
        check.equal(f"{label}: message box buttons (id, text)", MB_ICONINFORMATION_BOX,
                    box["buttons"])
        check.true(f"{label}: message box shows an icon", box.get("icon", 0) != 0, box)
    else:
        # No box is the expectation: give it the time a box takes to come up.
        box = fx.probe.messagebox("Tallowfen", 3000)
        check.equal(f"{label} with the log present: message box", None, box)
        close_editors(fx, PRESENT_LOG[button])
    windows = fx.probe.top(SETTINGS_TITLE)
    check.true(f"{label}: the settings dialog stays open", any(w[2] for w in windows), windows)


def close_editors(fx, log=None):
    """Closes the editors the program started, so that none outlives the case (a left editor
    would also answer a later case's look for one). Wine's editor has the window class Notepad;
    with log, first waits until one shows that log in its title (it names the file a moment
    after its window appears)."""
    if log is not None:
        def titled():
            editors = fx.probe.top("class:Notepad")
            return any(log in editor[4] for editor in editors), editors
        check.wait_until(f"the system's editor showing {log} in its title", titled, 15)
    for editor in fx.probe.top("class:Notepad"):
        fx.probe.post("hwnd:" + editor[0], WM_CLOSE)
    wait_gone(fx, "class:Notepad", "the editor to close")


def settings_dialog(fx):
    """Setting: the boxes show the store; Cancel writes nothing; Save writes all six and
    registers or removes the start at log-on; View Log explains a missing log and leaves the
    dialog open."""
    logs_off = {"EnableSessionLog": 0, "EnableSharedFileLog": 0}
    fx.fresh_state(settings=logs_off)
    proc = fx.start()
    fx.wait_main_window(proc)
    check.wait_until("the three pages", lambda: (len(found := pages(fx)) == 3, found), 15)
    check.equal("logs with both logs off", (None, None),
                (fx.read_log(SESSION_LOG), fx.read_log(SHARED_FILE_LOG)))
    expect_registration(fx, "after start (RunStartup defaults to on)", registered=True)

    check.equal("boxes with both logs stored off", checks_for({**DEFAULTS, **logs_off}),
                open_settings(fx, "logs off"))
    fx.settle_for_screenshot()
    fx.screenshot("settings")
    expect_view_log(fx, IDC_VIEW_SESSIONLOG, box_expected=True)
    expect_view_log(fx, IDC_VIEW_SHAREDFILELOG, box_expected=True)
    # With logging off the button still opens a log an earlier run left.
    with open(fx.log_path(SESSION_LOG), "wb") as f:
        f.write(earlier_block(SESSION_LOG))
    expect_view_log(fx, IDC_VIEW_SESSIONLOG, box_expected=False)
    expect_view_log(fx, IDC_VIEW_SHAREDFILELOG, box_expected=True)
    close_settings(fx, IDCANCEL, "Cancel")

    # No stored settings at all: the defaults, whatever the program read at its start.
    fx.wine.reg_delete_key(SETTINGS_KEY)
    check.equal("boxes with no stored settings", checks_for(DEFAULTS),
                open_settings(fx, "no store"))
    set_boxes(fx, checks_for({name: 1 - number for name, number in DEFAULTS.items()}))
    close_settings(fx, IDCANCEL, "Cancel")
    check.equal(f"{SETTINGS_KEY} after changing every box and Cancel", None,
                fx.wine.reg_values(SETTINGS_KEY))
    expect_registration(fx, "after Cancel", registered=True)

    saved = {"RunStartup": 0, "MinTrayOnStart": 1, "PlaySound": 0, "ClearLog": 1,
             "EnableSessionLog": 0, "EnableSharedFileLog": 1}
    check.equal("boxes after Cancel (the store is unchanged)", checks_for(DEFAULTS),
                open_settings(fx, "after Cancel"))
    set_boxes(fx, checks_for(saved))
    # An earlier version's registration goes with the option too.
    fx.wine.reg_set_string(RUN_KEY, "Tallowfen", '"C:\\old\\Tallowfen.exe"')
    close_settings(fx, IDOK, "Save")
    check.equal(f"{SETTINGS_KEY} after Save", stored_dwords(saved),
                fx.wine.reg_values(SETTINGS_KEY))
    expect_registration(fx, "after Save with its box cleared", registered=False)

    # The store changed behind the program's back; every box differs from the record in memory.
    # Save then writes what the boxes show, as 0 or 1, and registers again.
    for name, number in {"RunStartup": 2, "MinTrayOnStart": 2, "PlaySound": 1, "ClearLog": 0,
                         "EnableSharedFileLog": 0}.items():
        fx.wine.reg_set_dword(SETTINGS_KEY, name, number)
    fx.wine.reg_delete_value(SETTINGS_KEY, "EnableSessionLog")
    shown = {"RunStartup": 1, "MinTrayOnStart": 0, "PlaySound": 1, "ClearLog": 0,
             "EnableSessionLog": 1, "EnableSharedFileLog": 0}
    check.equal("boxes after the store was changed outside the program", checks_for(shown),
                open_settings(fx, "store changed outside"))
    close_settings(fx, IDOK, "Save")
    check.equal(f"{SETTINGS_KEY} after Save", stored_dwords(shown),
                fx.wine.reg_values(SETTINGS_KEY))
    expect_registration(fx, "after Save with its box checked", registered=True)

    end_with_exit(fx, proc, "button")
    check.equal("logs at the end (both were off for this run)",
                (earlier_block(SESSION_LOG), None),
                (fx.read_log(SESSION_LOG), fx.read_log(SHARED_FILE_LOG)))


def settings_save_failure(fx):
    """A Save the registry refuses: one box names every option that was not stored with the
    system's reason, the dialog stays open and nothing is stored; with the right back, the same
    Save stores and closes."""
    subkey = SETTINGS_KEY.split("\\", 1)[1]
    wanted = {**DEFAULTS, "PlaySound": 0}
    fx.fresh_state()
    proc = fx.start()
    fx.wait_main_window(proc)
    fx.key_access("read-only", subkey)
    try:
        open_settings(fx, "a store that may not be written")
        set_boxes(fx, checks_for(wanted))
        fx.probe.click(SETTINGS_TITLE, IDOK)
        box = fx.probe.messagebox("Tallowfen", 10000)
        check.true("a message box with caption \"Tallowfen\" after Save", box is not None,
                   fx.probe.last_error)
        text = box.get("text", "")
        check.true("the box says that settings were not saved",
                   text.startswith("These settings could not be saved:\r\n"), text)
        for name, _ in BOXES:
            line = (re.escape(f'"{LABELS[name]}" ({SETTINGS_KEY.replace("HKCU", "HKEY_CURRENT_USER")}'
                              f'\\{name}):\r\n    ') + r"\S[^\r]* \(0x80070005\)\r\n")
            check.true(f"the box names {name} with the system's reason for error 5",
                       re.search(line, text) is not None, text)
        check.true("the start at log-on was saved, so the box does not name it",
                   "scheduled task" not in text, text)
        check.equal("the box's buttons (id, text)", [(IDOK, "OK")], box["buttons"])
        check.true("the box shows an icon", box.get("icon", 0) != 0, box)
        windows = fx.probe.top(SETTINGS_TITLE)
        check.true("the settings dialog stays open after the box", any(w[2] for w in windows),
                   windows)
        check.true("the main window stays disabled under the dialog", main_disabled(fx))
        check.equal("the boxes keep what the user set", checks_for(wanted),
                    fx.probe.checks(SETTINGS_TITLE))
        check.equal(f"{SETTINGS_KEY} after the refused Save", {},
                    fx.wine.reg_values(SETTINGS_KEY))
    finally:
        fx.key_access("writable", subkey)
    close_settings(fx, IDOK, "Save with the right back")
    check.equal(f"{SETTINGS_KEY} after Save", stored_dwords(wanted),
                fx.wine.reg_values(SETTINGS_KEY))
    end_with_exit(fx, proc, "button")


# Where a foreign "notepad.exe" lies, the log its button opens, and that button. The search
# for executables looks in both folders before the system folder.
FOREIGN_EDITOR_TABLE = [
    ("the current folder", "cwd", SESSION_LOG, IDC_VIEW_SESSIONLOG),
    ("the program's folder", "program", SHARED_FILE_LOG, IDC_VIEW_SHAREDFILELOG),
]


def view_log_editor(fx):
    """View Log starts the system folder's editor on the log, never a notepad.exe found beside
    the program or in its current folder."""
    fx.fresh_state(logs={log: earlier_block(log) for log in (SESSION_LOG, SHARED_FILE_LOG)})
    folders = {"program": fx.dir, "cwd": os.path.join(fx.dir, "current folder")}
    os.makedirs(folders["cwd"])
    fake = os.path.join(fx.build, "bin", "fake_editor.exe")
    proc = fx.start(cwd=folders["cwd"])
    fx.wait_main_window(proc)
    open_settings(fx, "foreign editors")
    for where, folder, log, button in FOREIGN_EDITOR_TABLE:
        shutil.copy2(fake, os.path.join(folders[folder], "notepad.exe"))
        fx.probe.click(SETTINGS_TITLE, button)
        traces = [os.path.join(path, "notepad.exe.ran") for path in folders.values()]

        # The system's editor first shows an untitled document and names the file a moment
        # later, so its title is waited for, not read once when the window appears.
        def started():
            editors = fx.probe.top("class:Notepad")
            titled = any(log in editor[4] for editor in editors)
            return titled or any(map(os.path.exists, traces)), editors
        check.wait_until(f"[{where}] the system's editor showing {log} in its title",
                         started, 15)
        for trace in traces:
            if os.path.exists(trace):
                with open(trace, encoding="latin-1") as f:
                    raise check.CaseFailure(f"[{where}] the foreign editor {trace[:-4]} was "
                                            f"started: {f.read()!r}")
        close_editors(fx, log)
    close_settings(fx, IDCANCEL, "Cancel")
    end_with_exit(fx, proc, "button")


# --- About box ---------------------------------------------------------------------------------

def expect_about_box(fx, how):
    """The box opened by how: its version text and one OK button; OK closes it."""
    wait_shown(fx, ABOUT_TITLE, f"the About box from {how}")
    tree = fx.probe.windows(ABOUT_TITLE)
    statics = [w.text for w in tree[1:] if w.cls == "Static" and w.visible]
    check.true(f"[{how}] the About box shows \"Tallowfen Version 1.1\"",
               "Tallowfen Version 1.1" in statics, statics)
    push_buttons = [(w.id, w.text) for w in tree[1:] if w.cls == "Button" and w.style & 0xF < 2]
    check.equal(f"[{how}] the About box's push buttons (id, text)", [(IDOK, "OK")], push_buttons)
    check.true(f"[{how}] main window disabled while the About box is open", main_disabled(fx))
    fx.probe.click(ABOUT_TITLE, IDOK)
    wait_gone(fx, ABOUT_TITLE, f"the About box from {how} to close after OK")
    expect_main_enabled(fx, f"the About box from {how}")


def expect_system_menu_entry(fx):
    items = fx.probe.sysmenu(MAIN_WINDOW)
    if items is not None:
        check.equal("the system menu's last two items (id, kind, text)",
                    [(0, "separator", ""), (IDM_ABOUTBOX, "string", "&About Tallowfen...")],
                    items[-2:])
        return
    print("NOTE: the system menu's items not read (no system menu across processes here); "
          "its last item is chosen from the keyboard instead, see the system-menu screenshot")
    fx.probe.post(MAIN_WINDOW, WM_SYSCOMMAND, SC_KEYMENU, ord(" "))
    wait_shown(fx, "class:#32768", "the system menu to open")
    fx.settle_for_screenshot()
    fx.screenshot("system-menu")
    fx.probe.post(MAIN_WINDOW, WM_KEYDOWN, VK_END)
    fx.probe.post(MAIN_WINDOW, WM_KEYDOWN, VK_RETURN)
    expect_about_box(fx, "the system menu's last item")


ABOUT_WAYS = [
    ("the About button", lambda fx: fx.probe.click(MAIN_WINDOW, IDC_ABOUT)),
    ("WM_SYSCOMMAND 16", lambda fx: fx.probe.post(MAIN_WINDOW, WM_SYSCOMMAND, 16)),
    ("WM_SYSCOMMAND 31", lambda fx: fx.probe.post(MAIN_WINDOW, WM_SYSCOMMAND, 31)),
    ("the tray menu's About (command 102)",
     lambda fx: fx.probe.post(MAIN_WINDOW, WM_COMMAND, ID_TRAY_ABOUT)),
]


def about(fx):
    """The About box from the button, the system menu, system commands 16 to 31 and the tray
    menu's command; not from 15 or 32; the main window works on after each."""
    fx.fresh_state()
    proc = fx.start()
    fx.wait_main_window(proc)
    banner_written(fx, SESSION_LOG)
    banner_written(fx, SHARED_FILE_LOG)

    for how, open_box in ABOUT_WAYS:
        open_box(fx)
        expect_about_box(fx, how)
        if how == ABOUT_WAYS[0][0]:
            fx.screenshot("about")
    expect_system_menu_entry(fx)

    # Posted messages are handled in order: if 15 or 32 opened a box, the 16 behind them
    # would open a second one inside its modal run, and one box would be left after one OK.
    for command in (15, 32, 16):
        fx.probe.post(MAIN_WINDOW, WM_SYSCOMMAND, command)
    expect_about_box(fx, "WM_SYSCOMMAND 15, 32, then 16")

    fx.probe.select_tab(MAIN_WINDOW, 2)
    check.equal("selected tab after the About boxes", 2, fx.probe.tabs(MAIN_WINDOW).selected)
    end_with_exit(fx, proc, "button")
    expect_quiet_block(fx, SESSION_LOG)
    expect_quiet_block(fx, SHARED_FILE_LOG)


# --- the Enter key -----------------------------------------------------------------------------


def enter_key(fx):
    """Enter presses the focused image button (at start the Setting button has the focus) and
    does nothing elsewhere; it never ends the program by itself."""
    fx.fresh_state()
    proc = fx.start()
    fx.wait_main_window(proc)
    banner_written(fx, SESSION_LOG)

    fx.probe.key(MAIN_WINDOW, 0, VK_RETURN)
    wait_shown(fx, SETTINGS_TITLE, "the settings dialog after Enter with the focus as at start")
    close_settings(fx, IDCANCEL, "Cancel")

    fx.probe.key(MAIN_WINDOW, IDC_SETTING, VK_RETURN)
    wait_shown(fx, SETTINGS_TITLE, "the settings dialog after Enter on the Setting button")
    close_settings(fx, IDCANCEL, "Cancel")

    fx.probe.key(MAIN_WINDOW, IDC_ABOUT, VK_RETURN)
    expect_about_box(fx, "Enter on the About button")

    fx.probe.key(MAIN_WINDOW, IDC_TAB, VK_RETURN)
    def unchanged():
        state = (proc.poll(), [w[2] for w in fx.probe.top(MAIN_WINDOW)],
                 fx.probe.top(SETTINGS_TITLE), fx.probe.top(ABOUT_TITLE))
        return state == (None, [True], [], []), state
    check.holds("after Enter on the tab row: (exit code, main windows visible, settings "
                "dialogs, About boxes)", unchanged, 2.0)

    fx.probe.key(MAIN_WINDOW, IDCANCEL, VK_RETURN)
    fx.wait_exit(proc, "Enter on the Exit button")
    check.equal("main windows left after Enter on the Exit button", [], fx.probe.top(MAIN_WINDOW))
    expect_quiet_block(fx, SESSION_LOG)
    expect_quiet_block(fx, SHARED_FILE_LOG)
