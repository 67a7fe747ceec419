"""tfprobe, run under Wine, and its answers parsed."""

import os
from dataclasses import dataclass, field

from resource_ids import TALLOWFEN_CAPTION

from .check import CaseFailure

MAIN_WINDOW = TALLOWFEN_CAPTION
VK_RETURN = 0x0D
VK_ESCAPE = 0x1B
VK_END = 0x23
SC_CLOSE = 0xF060
SC_MINIMIZE = 0xF020
SC_KEYMENU = 0xF100
WM_CLOSE = 0x10
WM_KEYDOWN = 0x100
WM_COMMAND = 0x111
WM_SYSCOMMAND = 0x112
WS_DISABLED = 0x08000000
WS_MINIMIZE = 0x20000000
WS_TABSTOP = 0x00010000


def unescape(text):
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            out.append({"t": "\t", "r": "\r", "n": "\n", "\\": "\\"}.get(text[i + 1], text[i + 1]))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def rect(text):
    return tuple(int(v) for v in text.split())


@dataclass
class Window:
    depth: int
    hwnd: str
    cls: str
    id: int
    text: str
    style: int
    exstyle: int
    visible: bool
    rect: tuple
    parent: "Window" = None
    children: list = field(default_factory=list)


@dataclass
class ListView:
    style: int
    exstyle: int
    columns: list  # (title, width)
    rows: list     # [cell texts]


@dataclass
class Tabs:
    items: list    # texts
    selected: int
    display: tuple


class Probe:
    def __init__(self, wine, exe):
        if not os.path.isfile(exe):
            raise CaseFailure(f"tfprobe not built: {exe} is missing")
        self.wine = wine
        self.exe = exe
        self.last_error = ""

    def run(self, *args, timeout=60):
        """Lines of a successful command; None when the probe reports not found or timeout."""
        for _ in range(3):
            code, out, err = self.wine.run([self.exe, *[str(a) for a in args]], timeout=timeout)
            # The probe ends with 0, 1 (what it looked for is not there, said on stderr) or 2
            # (usage). A failure without a byte of output is Wine not having started it at all,
            # and any other exit code is its process breaking down under Wine (a loader
            # assertion at exit has been seen), so what it saw is not to be trusted: the
            # command is run again.
            if code in (0, 1, 2) and (code == 0 or out or err.strip()):
                break
        if code == 2:
            raise CaseFailure(f"tfprobe usage error for {args}: {err.strip()}")
        if code != 0:
            self.last_error = (f"{err.strip()} (exit code {code:#x})" if err.strip()
                               else f"exit code {code:#x}, nothing on stderr")
            return None
        return [line.split("\t") for line in out.decode("latin-1").split("\n") if line]

    def need(self, *args, timeout=60):
        lines = self.run(*args, timeout=timeout)
        if lines is None:
            raise CaseFailure(f"tfprobe {' '.join(str(a) for a in args)}: {self.last_error}")
        return lines

    def wait_window(self, selector, timeout_ms):
        lines = self.run("wait-window", selector, timeout_ms, timeout=timeout_ms / 1000 + 30)
        return lines[0][0] if lines else None

    def top(self, selector):
        """[(hwnd, pid, visible, class, title)] of all matching top-level windows."""
        lines = self.run("top", selector) or []
        return [(l[1], l[2], l[3] == "visible", l[4], unescape(l[5])) for l in lines]

    def windows(self, selector):
        tree, stack = [], []
        for l in self.need("windows", selector):
            w = Window(int(l[0]), l[1], l[2], int(l[3]), unescape(l[4]), int(l[5], 16),
                       int(l[6], 16), l[7] == "visible", rect(l[8]))
            del stack[w.depth:]
            if stack:
                w.parent = stack[-1]
                w.parent.children.append(w)
            stack.append(w)
            tree.append(w)
        return tree

    def list_view(self, selector, control_id):
        lines = self.need("list", selector, control_id)
        style = exstyle = 0
        columns, rows = [], []
        for l in lines:
            if l[0] == "style":
                style = int(l[1], 16)
            elif l[0] == "exstyle":
                exstyle = int(l[1], 16)
            elif l[0] == "column":
                columns.append((unescape(l[2]), int(l[3])))
            elif l[0] == "row":
                rows.append([unescape(c) for c in l[1:]])
        return ListView(style, exstyle, columns, rows)

    def tabs(self, selector):
        items, selected, display = [], None, None
        for l in self.need("tabs", selector):
            if l[0] == "item":
                items.append(unescape(l[2]))
            elif l[0] == "selected":
                selected = int(l[1])
            elif l[0] == "display":
                display = rect(l[1])
        return Tabs(items, selected, display)

    def select_tab(self, selector, index):
        self.need("select-tab", selector, index)

    def key(self, selector, focus_id, vk):
        self.need("key", selector, focus_id, vk)

    def click(self, selector, control_id):
        self.need("click", selector, control_id)

    def syscommand(self, selector, command):
        self.need("syscommand", selector, command)

    def post(self, selector, message, wparam=0, lparam=0):
        self.need("post", selector, message, wparam, lparam)

    def tray_delete(self, selector, icon_id):
        """The notification area forgets the window's icon (as a restarted shell has)."""
        self.need("tray-delete", selector, icon_id)

    def post_registered(self, selector, name):
        self.need("post-registered", selector, name)

    def checks(self, selector):
        """{control id: BM_GETCHECK state} of the check boxes (and radio buttons) of a window."""
        return {int(l[1]): int(l[2]) for l in self.need("checks", selector) if l[0] == "check"}

    def sysmenu(self, selector):
        """[(id, "separator" or "string", text)] of the window's system menu, or None when the
        menu cannot be read from another process (Wine 8 gives no system menu across processes)."""
        lines = self.run("sysmenu", selector)
        if lines is None:
            return None
        return [(int(l[2]), l[3], unescape(l[4])) for l in lines if l[0] == "item"]

    def origin(self, selector):
        """Screen position of the window's client area."""
        line = self.need("origin", selector)[0]
        return int(line[1]), int(line[2])

    def cells(self, selector, control_id):
        """Every row's cells as the list gives them in UTF-16, whatever the code page."""
        utf8 = lambda text: unescape(text).encode("latin-1").decode("utf-8")
        return [[utf8(c) for c in l[1:]] for l in self.need("cells", selector, control_id)
                if l[0] == "row"]

    def cell_rect(self, selector, control_id, row, column):
        """The cell's text area on the screen: (left, top, right, bottom)."""
        return rect(self.need("cell-rect", selector, control_id, row, column)[0][1])

    def tooltip(self, selector, control_id, row, column, timeout_ms):
        """Rests the pointer on the cell; the text of the tooltip that shows, or None."""
        lines = self.run("tooltip", selector, control_id, row, column, timeout_ms,
                         timeout=timeout_ms / 1000 + 30)
        return unescape(lines[0][1]).encode("latin-1").decode("utf-8") if lines else None

    def icons(self, selector):
        """{"small": handle, "big": handle}, or None when the window does not answer across
        processes (Wine 8 does not carry WM_GETICON to another process)."""
        lines = self.need("icons", selector)
        if any(l[2] != "answered" for l in lines):
            return None
        return {l[0]: int(l[1], 16) for l in lines}

    def messagebox(self, caption, timeout_ms):
        """{"text", "icon", "buttons": [(id, text)]} of the box, which is then dismissed with OK;
        None when no such box appeared in time."""
        lines = self.run("messagebox", caption, timeout_ms, timeout=timeout_ms / 1000 + 30)
        if lines is None:
            return None
        box = {"buttons": [], "dismissed": False}
        for l in lines:
            if l[0] == "text":
                box["text"] = unescape(l[1])
            elif l[0] == "icon":
                box["icon"] = int(l[1], 16)
            elif l[0] == "button":
                box["buttons"].append((int(l[1]), unescape(l[2])))
            elif l[0] == "dismissed":
                box["dismissed"] = True
        return box
