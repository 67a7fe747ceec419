"""One case's scratch directory, its program runs, scenario file and screenshots."""

import os
import shutil
import signal
import subprocess
import time

from . import check
from .check import CaseFailure
from .logs import SESSION_LOG, SHARED_FILE_LOG
from .probe import MAIN_WINDOW, Probe
from .wine import RUN_KEY, SETTINGS_KEY, Wine

SCENARIO_NAME = "netapi32-scenario.txt"


class Fixture:
    def __init__(self, build, case):
        self.build = os.path.abspath(build)
        self.case = case
        self.dir = os.path.join(self.build, "acceptance", case)
        self.screenshots = os.path.join(self.build, "acceptance", "screenshots")
        self.exe_source = os.path.join(self.build, "bin", "Tallowfen.exe")
        self.dll_source = os.path.join(self.build, "standin", "netapi32.dll")
        for path, what in ((self.exe_source, "the program"), (self.dll_source, "the stand-in")):
            if not os.path.isfile(path):
                raise CaseFailure(f"{what} is not built: {path} is missing")
        self.wine = Wine()
        self.probe = Probe(self.wine, os.path.join(self.build, "bin", "tfprobe.exe"))
        self.running = []
        shutil.rmtree(self.dir, ignore_errors=True)
        os.makedirs(self.dir)
        os.makedirs(self.screenshots, exist_ok=True)
        self.exe = self.install(self.dir)
        self.end_leftovers()
        self.server_at_start = self.prefix_processes("wineserver")

    # --- the program's files ------------------------------------------------------------------

    def install(self, folder):
        """Copies the program and the stand-in into folder; returns the program's path there."""
        os.makedirs(folder, exist_ok=True)
        exe = os.path.join(folder, "Tallowfen.exe")
        shutil.copy2(self.exe_source, exe)
        shutil.copy2(self.dll_source, os.path.join(folder, "netapi32.dll"))
        self.scenario([], folder=folder)
        return exe

    def scenario(self, lines, folder=None):
        """Replaces the scenario beside the stand-in; written whole and renamed into place, so a
        call of the stand-in never reads half of it."""
        folder = folder or os.path.dirname(self.exe)
        text = "".join("\t".join(str(f) for f in line) + "\n" for line in lines)
        temporary = os.path.join(folder, SCENARIO_NAME + ".new")
        with open(temporary, "w", encoding="utf-8", newline="\n") as out:
            out.write(text)
        os.replace(temporary, os.path.join(folder, SCENARIO_NAME))

    # --- the prefix's state -------------------------------------------------------------------

    def log_path(self, name):
        return self.wine.drive_c(name)

    def read_log(self, name):
        try:
            with open(self.log_path(name), "rb") as f:
                return f.read()
        except FileNotFoundError:
            return None

    def fresh_state(self, settings=None, logs=None, run_value=None):
        """No settings key, no start-at-log-on task, no run-at-startup value (an earlier
        version's registration), no logs; then what the case asks for: settings {name: dword},
        logs {file name: bytes}, run_value text."""
        self.wine.reg_delete_key(SETTINGS_KEY)
        self.wine.delete_startup_task()
        self.wine.reg_delete_value(RUN_KEY, "Tallowfen")
        for name in (SESSION_LOG, SHARED_FILE_LOG):
            try:
                os.remove(self.log_path(name))
            except FileNotFoundError:
                pass
        for name, number in (settings or {}).items():
            self.wine.reg_set_dword(SETTINGS_KEY, name, number)
        for name, content in (logs or {}).items():
            with open(self.log_path(name), "wb") as f:
                f.write(content)
        if run_value is not None:
            self.wine.reg_set_string(RUN_KEY, "Tallowfen", run_value)

    def key_access(self, mode, subkey):
        """mode "read-only" or "writable" for HKCU\\<subkey>, through key_access.exe."""
        helper = os.path.join(self.build, "bin", "key_access.exe")
        code, _, err = self.wine.run([helper, mode, subkey])
        if code != 0:
            raise CaseFailure(f"key_access {mode} {subkey} failed ({code}): {err.strip()}")

    # --- program runs -------------------------------------------------------------------------

    def start(self, exe=None, cwd=None):
        proc = self.wine.start(exe or self.exe, os.path.join(self.dir, "wine-stderr.txt"), cwd)
        self.running.append(proc)
        return proc

    def wait_main_window(self, proc, timeout=40):
        """Waits until the program shows its main window; fails at once if it ended instead."""
        def shown():
            if proc.poll() is not None:
                raise CaseFailure(f"the program ended with code {proc.returncode} before its "
                                  "main window appeared")
            windows = [w for w in self.probe.top(MAIN_WINDOW) if w[2]]
            return bool(windows), windows
        return check.wait_until("the main window", shown, timeout)[0]

    def wait_exit(self, proc, what, timeout=20):
        try:
            return proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise CaseFailure(f"the program did not end within {timeout} s after {what}")

    def kill(self, proc):
        if proc.poll() is None:
            try:
                os.killpg(proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            proc.wait(timeout=30)

    def end_leftovers(self):
        """A program left running by an earlier, interrupted run would hold the single-instance
        mutex and answer our probes; end it before the case starts."""
        if not self.probe.top(MAIN_WINDOW):
            return
        self.wine.run(["taskkill", "/F", "/IM", "Tallowfen.exe"])
        check.wait_until("leftover program windows to go",
                         lambda: (not self.probe.top(MAIN_WINDOW), None), 20)

    def close(self):
        for proc in self.running:
            self.kill(proc)
        self.running = []

    def describe(self):
        """What was running when a case failed: the programs it started, the desktop process,
        the top-level windows and the end of the programs' standard error. A window that is
        gone and a program that is gone read differently here."""
        lines = []
        for proc in self.running:
            state = "running" if proc.poll() is None else f"ended with code {proc.returncode}"
            lines.append(f"  program (pid {proc.pid}): {state}")
        server = self.prefix_processes("wineserver")
        lines.append(f"  the prefix's server: {server or 'none'}"
                     + ("" if server == self.server_at_start
                        else f" (at the case's start: {self.server_at_start or 'none'})"))
        lines.append(f"  desktop processes: {self.prefix_processes('explorer.exe') or 'none'}")
        windows = [f"{w[4]!r} ({w[3]}, pid {w[1]})" for w in self.probe.top("prefix:") if w[2]]
        lines.append(f"  visible top-level windows: {windows or 'none'}")
        try:
            with open(os.path.join(self.dir, "wine-stderr.txt"), "rb") as f:
                tail = f.read()[-2000:].decode(errors="replace").strip()
        except FileNotFoundError:
            tail = ""
        if tail:
            lines.append("  the programs' standard error ends with:")
            lines.extend("    " + line for line in tail.splitlines()[-15:])
        return "\n".join(lines)

    def prefix_processes(self, name):
        """The processes of this prefix whose command line holds name, as "pid command"."""
        found = []
        for pid in (d for d in os.listdir("/proc") if d.isdigit()):
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    command = f.read().replace(b"\0", b" ").decode(errors="replace").strip()
                with open(f"/proc/{pid}/environ", "rb") as f:
                    ours = f"WINEPREFIX={self.wine.prefix}".encode() in f.read().split(b"\0")
            except OSError:
                continue
            if ours and name in command:
                found.append(f"{pid} {command}")
        return found

    def screenshot(self, name):
        path = os.path.join(self.screenshots, f"{self.case}-{name}.png")
        subprocess.run(["import", "-window", "root", path], stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       env=self.wine.env, timeout=60)
        return path

    def capture(self):
        """The screen as (width, height, RGB bytes), for checks that look at pixels."""
        done = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"],
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, env=self.wine.env, timeout=60)
        data = done.stdout
        fields, pos = [], 0
        while len(fields) < 4:  # P6, width, height, maximum; then one blank and the pixels
            while data[pos:pos + 1].isspace():
                pos += 1
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        if fields[0] != b"P6" or fields[3] != b"255":
            raise CaseFailure(f"screen capture is not an 8-bit PPM: {fields}")
        width, height = int(fields[1]), int(fields[2])
        return width, height, data[pos + 1:pos + 1 + width * height * 3]

    def settle_for_screenshot(self):
        """Screenshots are artefacts, not checks: give the window a moment to paint."""
        time.sleep(0.5)
