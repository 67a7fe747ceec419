"""The main window's shell: the session alert, the tray window with hiding, the image buttons."""

from resource_ids import ID_TRAY_ABOUT, ID_TRAY_EXIT, ID_TRAY_SHOW, IDC_SETTING

from . import check
from .logs import SESSION_LOG, SHARED_FILE_LOG, block
from .dialogs import ABOUT_TITLE, SETTINGS_TITLE, expect_about_box, main_disabled, wait_shown
from .probe import MAIN_WINDOW, SC_MINIMIZE, WM_COMMAND, WS_MINIMIZE, WS_TABSTOP
from .steps import (IDC_SESSION_LIST, banner_written, end_with_exit, expect_log,
                    expect_quiet_block, log_ending_with, pages, rows_of)
from .wine import SETTINGS_KEY

TRAY_CLASS = "class:TallowfenTray"
WM_TRAY_NOTIFY = 0x40F
WM_LBUTTONDBLCLK = 0x203
BS_OWNERDRAW = 0xB
# Without a taskbar, Wine shows the notification area as a window of its own, one child window
# per icon: the icons themselves can be counted and photographed there.
WINE_TRAY = "Wine System Tray"
WINE_TRAY_ICON = "__winex11_tray_icon"


def main_window(fx):
    """(hwnd, pid, visible, class, title) of the one main window."""
    windows = fx.probe.top(MAIN_WINDOW)
    check.equal("main windows", 1, len(windows))
    return windows[0]


def tray_icons(fx):
    """The visible icon windows in Wine's tray window (none when it does not exist yet)."""
    if not fx.probe.top(WINE_TRAY):
        return []
    return [w for w in fx.probe.windows(WINE_TRAY) if w.cls == WINE_TRAY_ICON and w.visible]


def wait_tray_icons(fx, count, what, timeout=10):
    check.wait_until(f"{count} icon(s) in the notification area {what}",
                     lambda: (len(icons := tray_icons(fx)) == count, icons), timeout)


def tray_icon_tint(fx):
    """"red" or "blue": which dominates the one tray icon's pixels. The alert icon is the normal
    icon's motif in red. (The blink itself does not show here: Wine's tray draws the blank icon
    over the last picture without erasing it.)"""
    icons = tray_icons(fx)
    check.equal("icons in the notification area", 1, len(icons))
    left, top = fx.probe.origin(WINE_TRAY)
    r = icons[0].rect
    width, _, pixels = fx.capture()
    red = blue = 0
    for y in range(top + r[1], top + r[3]):
        for x in range(left + r[0], left + r[2]):
            i = (y * width + x) * 3
            red += pixels[i] > pixels[i + 2] + 60
            blue += pixels[i + 2] > pixels[i] + 60
    return "red" if red > blue else "blue"


def wait_tray_tint(fx, tint, what):
    check.wait_until(f"the tray icon to be the {tint} one {what}",
                     lambda: ((seen := tray_icon_tint(fx)) == tint, seen), 10)


def tray_windows(fx, pid):
    return [w for w in fx.probe.top(TRAY_CLASS) if w[1] == pid]


def expect_one_tray_window(fx, pid, when):
    trays = tray_windows(fx, pid)
    check.equal(f"hidden tray windows (visible?, title) of the program {when}", [(False, "")],
                [(w[2], w[4]) for w in trays])
    return trays[0][0]


def wait_visibility(fx, visible, what, timeout=10):
    def seen():
        windows = fx.probe.top(MAIN_WINDOW)
        return len(windows) == 1 and windows[0][2] == visible, windows
    check.wait_until(what, seen, timeout)
    if visible:
        style = fx.probe.windows(MAIN_WINDOW)[0].style
        check.true(f"{what}: not minimised", not style & WS_MINIMIZE, hex(style))


def minimise(fx, when):
    fx.probe.syscommand(MAIN_WINDOW, SC_MINIMIZE)
    wait_visibility(fx, False, f"the main window hidden after minimising ({when})")


# --- alert -------------------------------------------------------------------------------------

def alert(fx):
    """A first session starts the alert, its end clears it. While the window is visible there is
    no tray icon; hidden during the alert, the tray shows the alert icon, after the end the
    normal one. Neither disturbs the list, the logs or the tray window. (Icons: see the README.)"""
    client, user = "WS-GAMMA", "carol"
    fx.fresh_state(settings={"PlaySound": 0})
    proc = fx.start()
    fx.wait_main_window(proc)
    pid = main_window(fx)[1]
    banner_written(fx, SESSION_LOG)
    tray_hwnd = expect_one_tray_window(fx, pid, "at start")

    fx.scenario([("session", client, user, 1, 30, 2)])
    row = rows_of(fx, IDC_SESSION_LIST, 1)[0]
    check.equal("session row (host, user)", [client, user], row[:2])
    connected = log_ending_with(fx, SESSION_LOG, rb"is connected from host WS-GAMMA *\r\n")
    fx.settle_for_screenshot()
    fx.screenshot("alert")

    # Several blink periods: the window, its list and the logs stay as they were.
    logs = (connected, fx.read_log(SHARED_FILE_LOG))
    def undisturbed():
        state = (main_window(fx)[2], len(fx.probe.list_view(MAIN_WINDOW, IDC_SESSION_LIST).rows),
                 (fx.read_log(SESSION_LOG), fx.read_log(SHARED_FILE_LOG)) == logs,
                 len(tray_icons(fx)))
        return state == (True, 1, True, 0), state
    check.holds("during the alert: (main window visible, session rows, logs unchanged, "
                "tray icons)", undisturbed, 2.5)
    sample_icons(fx)

    minimise(fx, "during the alert")
    wait_tray_icons(fx, 1, "after minimising during the alert")
    wait_tray_tint(fx, "red", "after minimising during the alert")
    fx.screenshot("alert-tray")

    fx.scenario([])
    rows_of(fx, IDC_SESSION_LIST, 0)
    log_ending_with(fx, SESSION_LOG, rb"is disconnected from host WS-GAMMA *\r\n")
    wait_tray_tint(fx, "blue", "after the alert ended")
    fx.probe.post("hwnd:" + tray_hwnd, WM_TRAY_NOTIFY, 1, WM_LBUTTONDBLCLK)
    wait_visibility(fx, True, "the main window shown from the tray after the alert")
    wait_tray_icons(fx, 0, "after the double-click")
    expect_one_tray_window(fx, pid, "after the alert ended")

    end_with_exit(fx, proc, "button")
    expect_log(fx, SESSION_LOG, block(SESSION_LOG, [("connected", user, client),
                                                    ("disconnected", user, client)]))
    expect_quiet_block(fx, SHARED_FILE_LOG)


def sample_icons(fx):
    """Where the window answers WM_GETICON across processes: the big icon stays, the small one
    alternates between it and another (the blank icon) during the alert."""
    samples = []
    for _ in range(8):
        icons = fx.probe.icons(MAIN_WINDOW)
        if icons is None:
            print("NOTE: the blink not observed: WM_GETICON gets no answer across processes here")
            return
        samples.append(icons)
    check.equal("big icons during the alert", 1, len({s["big"] for s in samples}))
    small = {s["small"] for s in samples}
    check.true("the small icon blinks between the alert icon and another",
               len(small) == 2 and samples[0]["big"] in small, samples)


# --- tray --------------------------------------------------------------------------------------

def tray(fx):
    """Minimising hides the window behind one tray icon; a double-click on the icon and the
    menu's Show bring the window back and remove the icon, its Exit ends the program and leaves
    no icon; MinTrayOnStart hides the window right after start."""
    fx.fresh_state()
    proc = fx.start()
    fx.wait_main_window(proc)
    pid = main_window(fx)[1]
    tray_hwnd = expect_one_tray_window(fx, pid, "at start")
    banner_written(fx, SESSION_LOG)
    banner_written(fx, SHARED_FILE_LOG)
    check.equal("tray icons while the window is visible", [], tray_icons(fx))

    for how, show in (
            ("a double-click on the tray icon",
             lambda: fx.probe.post("hwnd:" + tray_hwnd, WM_TRAY_NOTIFY, 1, WM_LBUTTONDBLCLK)),
            ("the tray menu's Show", lambda: fx.probe.post(MAIN_WINDOW, WM_COMMAND, ID_TRAY_SHOW))):
        minimise(fx, f"before {how}")
        wait_tray_icons(fx, 1, f"while hidden, before {how}")
        fx.settle_for_screenshot()
        fx.screenshot("tray-icon")
        show()
        wait_visibility(fx, True, f"the main window after {how}")
        wait_tray_icons(fx, 0, f"after {how}")
    minimise(fx, "before the tray menu's Exit")
    wait_tray_icons(fx, 1, "while hidden, before the tray menu's Exit")
    expect_one_tray_window(fx, pid, "after three minimisations")
    fx.probe.post(MAIN_WINDOW, WM_COMMAND, ID_TRAY_EXIT)
    fx.wait_exit(proc, "the tray menu's Exit while hidden")
    wait_tray_icons(fx, 0, "after the tray menu's Exit")
    expect_quiet_block(fx, SESSION_LOG)
    expect_quiet_block(fx, SHARED_FILE_LOG)

    fx.fresh_state(settings={"MinTrayOnStart": 1})
    proc = fx.start()
    def started():
        if proc.poll() is not None:
            raise check.CaseFailure(f"the program ended with code {proc.returncode}")
        found = pages(fx) if fx.probe.top(MAIN_WINDOW) else {}
        return len(found) == 3, found
    check.wait_until("the main window with its pages (MinTrayOnStart=1)", started, 40)
    banner_written(fx, SESSION_LOG)
    wait_visibility(fx, False, "the main window hidden right after start (MinTrayOnStart=1)")
    check.holds("the main window stays hidden (MinTrayOnStart=1)",
                lambda: (not (w := main_window(fx))[2], w), 1.5)
    wait_tray_icons(fx, 1, "with MinTrayOnStart=1")
    wait_tray_tint(fx, "blue", "with MinTrayOnStart=1 (no alert)")
    expect_one_tray_window(fx, main_window(fx)[1], "with MinTrayOnStart=1")
    fx.probe.post(MAIN_WINDOW, WM_COMMAND, ID_TRAY_SHOW)
    wait_visibility(fx, True, "the main window after the tray menu's Show (MinTrayOnStart=1)")
    wait_tray_icons(fx, 0, "after the tray menu's Show (MinTrayOnStart=1)")
    end_with_exit(fx, proc, "close")
    expect_quiet_block(fx, SESSION_LOG)
    expect_quiet_block(fx, SHARED_FILE_LOG)


def taskbar_created(fx):
    """A re-created taskbar has lost every icon; the shell's "TaskbarCreated" message puts the
    program's icon back while the window is hidden, and adds none while it is shown."""
    fx.fresh_state()
    proc = fx.start()
    fx.wait_main_window(proc)
    pid = main_window(fx)[1]
    tray_hwnd = expect_one_tray_window(fx, pid, "at start")
    tray = "hwnd:" + tray_hwnd
    banner_written(fx, SESSION_LOG)

    fx.probe.post_registered(tray, "TaskbarCreated")
    check.holds("tray icons after TaskbarCreated while the window is visible",
                lambda: ((icons := tray_icons(fx)) == [], icons), 1.5)

    minimise(fx, "before the taskbar is re-created")
    wait_tray_icons(fx, 1, "while hidden")
    fx.probe.tray_delete(tray, 1)
    wait_tray_icons(fx, 0, "once the notification area forgot the icon")
    fx.probe.post_registered(tray, "TaskbarCreated")
    wait_tray_icons(fx, 1, "after TaskbarCreated while hidden")
    wait_tray_tint(fx, "blue", "after TaskbarCreated (no alert)")

    # The icon that came back is the program's: its double-click shows the window again.
    fx.probe.post(tray, WM_TRAY_NOTIFY, 1, WM_LBUTTONDBLCLK)
    wait_visibility(fx, True, "the main window after a double-click on the icon put back")
    wait_tray_icons(fx, 0, "after the double-click")
    fx.probe.post_registered(tray, "TaskbarCreated")
    check.holds("tray icons after TaskbarCreated once the window is shown again",
                lambda: ((icons := tray_icons(fx)) == [], icons), 1.5)
    end_with_exit(fx, proc, "button")
    expect_quiet_block(fx, SESSION_LOG)
    expect_quiet_block(fx, SHARED_FILE_LOG)


# --- dialogs of a hidden window ----------------------------------------------------------------

def screen_rect(fx, title):
    """A top-level window's rectangle on the screen."""
    left, top = fx.probe.origin(title)
    r = fx.probe.windows(title)[0].rect
    return (left + r[0], top + r[1], left + r[2], top + r[3])


def expect_on_screen(fx, title, what):
    width, height, _ = fx.capture()
    r = screen_rect(fx, title)
    check.true(f"{what}: wholly on the {width}x{height} screen",
               0 <= r[0] < r[2] <= width and 0 <= r[1] < r[3] <= height, r)


def tray_exit_during(fx, proc, what, before=None):
    """The tray's Exit while a modal dialog is open: the dialog goes, then the program, with
    both footers written after what the logs held before the run (before: {log: bytes}) and
    no icon left."""
    fx.probe.post(MAIN_WINDOW, WM_COMMAND, ID_TRAY_EXIT)
    fx.wait_exit(proc, f"the tray menu's Exit {what}")
    wait_tray_icons(fx, 0, f"after the tray menu's Exit {what}")
    for log in (SESSION_LOG, SHARED_FILE_LOG):
        expect_quiet_block(fx, log, before=(before or {}).get(log, b""))


def hidden_window_dialogs(fx):
    """The About box opened from the tray while the window is hidden opens on the screen and
    leaves the window usable; the tray's Exit while the About box or the settings dialog is open
    ends both, and the next start finds no program running."""
    fx.fresh_state()
    proc = fx.start()
    fx.wait_main_window(proc)
    banner_written(fx, SESSION_LOG)
    banner_written(fx, SHARED_FILE_LOG)

    minimise(fx, "before the tray menu's About")
    fx.probe.post(MAIN_WINDOW, WM_COMMAND, ID_TRAY_ABOUT)
    wait_shown(fx, ABOUT_TITLE, "the About box from the tray while the window is hidden")
    expect_on_screen(fx, ABOUT_TITLE, "the About box opened while the window is hidden")
    fx.settle_for_screenshot()
    fx.screenshot("about-while-hidden")
    expect_about_box(fx, "the tray menu's About while the window is hidden")
    fx.probe.post(MAIN_WINDOW, WM_COMMAND, ID_TRAY_SHOW)
    wait_visibility(fx, True, "the main window after the tray menu's Show")
    check.true("the main window is enabled after the About box and Show", not main_disabled(fx))

    minimise(fx, "before the tray menu's About and Exit")
    fx.probe.post(MAIN_WINDOW, WM_COMMAND, ID_TRAY_ABOUT)
    wait_shown(fx, ABOUT_TITLE, "the About box from the tray while the window is hidden")
    tray_exit_during(fx, proc, "while the About box is open")

    # The mutex went with the program: a new start shows its window, not the running-box.
    before = {log: fx.read_log(log) for log in (SESSION_LOG, SHARED_FILE_LOG)}
    proc = fx.start()
    fx.wait_main_window(proc)
    banner_written(fx, SESSION_LOG)
    banner_written(fx, SHARED_FILE_LOG)
    fx.probe.click(MAIN_WINDOW, IDC_SETTING)
    wait_shown(fx, SETTINGS_TITLE, "the settings dialog")
    tray_exit_during(fx, proc, "while the settings dialog is open", before)
    check.equal("settings stored by the tray's Exit during the settings dialog", None,
                fx.wine.reg_values(SETTINGS_KEY))


# --- image buttons -----------------------------------------------------------------------------

# Id, caption, tab stop.
BUTTONS = [(1006, "&Setting...", True), (1008, "&About", True), (2, "E&xit", False)]


def buttons(fx):
    """The three owner-drawn buttons: captions, styles, and an icon and a caption painted on
    each face (pixels of the screen inside the button)."""
    fx.fresh_state()
    proc = fx.start()
    fx.wait_main_window(proc)
    children = {w.id: w for w in fx.probe.windows(MAIN_WINDOW) if w.depth == 1}
    for control_id, caption, tab_stop in BUTTONS:
        w = children.get(control_id)
        check.true(f"a button {control_id} in the main window", w is not None, sorted(children))
        check.equal(f"button {control_id}: (class, caption, visible)", ("Button", caption, True),
                    (w.cls, w.text, w.visible))
        check.equal(f"button {control_id}: button type (style & 0xF)", BS_OWNERDRAW, w.style & 0xF)
        check.equal(f"button {control_id}: WS_TABSTOP", tab_stop, bool(w.style & WS_TABSTOP))

    banner_written(fx, SESSION_LOG)
    fx.settle_for_screenshot()
    fx.screenshot("buttons")

    # A shown window paints a moment later: the faces are looked at until they are painted.
    def painted():
        width, height, pixels = fx.capture()
        left, top = fx.probe.origin(MAIN_WINDOW)
        marks = {}
        for control_id, caption, _ in BUTTONS:
            r = children[control_id].rect
            marks[caption] = face_marks(width, height, pixels,
                                        (left + r[0], top + r[1], left + r[2], top + r[3]))
        return all(icon >= 40 and text >= 10 for icon, text in marks.values()), marks
    check.wait_until("each button's face painted with an icon left (40 or more pixels off the "
                     "face colour) and a caption right of it (10 or more dark pixels): "
                     "{caption: (icon pixels, caption pixels)}", painted, 10)
    end_with_exit(fx, proc, "close")


def face_marks(width, height, pixels, rect):
    """What is painted on a button's face, 4 pixels in from its edge (frame and focus
    rectangle stay out): (pixels off the face colour left of x = 34, where the main window puts
    the icon; dark pixels right of it, where it puts the caption)."""
    def at(x, y):
        i = (y * width + x) * 3
        return tuple(pixels[i:i + 3])
    xs = range(max(0, rect[0] + 4), min(width, rect[2] - 4))
    ys = range(max(0, rect[1] + 4), min(height, rect[3] - 4))
    colours = {}
    for y in ys:
        for x in xs:
            colours[at(x, y)] = colours.get(at(x, y), 0) + 1
    face = max(colours, key=colours.get) if colours else (0, 0, 0)
    icon = text = 0
    for y in ys:
        for x in xs:
            c = at(x, y)
            if x < rect[0] + 34:
                icon += max(abs(a - b) for a, b in zip(c, face)) > 40
            else:
                text += max(c) < 90
    return icon, text
