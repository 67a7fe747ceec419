"""The Wine prefix the test command prepared: running Windows programs, its registry, drive C."""

import os
import subprocess
import sys
import tempfile
import time

from .check import CaseFailure

RUN_KEY = r"HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Run"
SETTINGS_KEY = r"HKCU\Software\Tallowfen"
# Wine's task scheduler keeps each task of its root folder as one file of this folder.
TASKS_FOLDER = "windows/system32/tasks"
STARTUP_TASK = "Tallowfen"
# TFACCEPT_TRACE=1 prints every Wine command with its duration on stderr.
TRACE = os.environ.get("TFACCEPT_TRACE") == "1"


class Wine:
    def __init__(self):
        prefix = os.environ.get("WINEPREFIX")
        if not prefix or not os.path.isdir(prefix):
            raise CaseFailure("WINEPREFIX is not set to a booted prefix; run the tests through "
                              "the project's test command, which prepares it")
        if not os.environ.get("DISPLAY"):
            raise CaseFailure("DISPLAY is not set; the program's windows need the Xvfb display")
        self.prefix = prefix
        self.env = dict(os.environ)
        self.env.setdefault("WINEARCH", "win64")
        self.env.setdefault("WINEDEBUG", "-all")
        # The stand-in reads the scenario beside itself; a value left over from elsewhere would
        # send it to another file.
        self.env.pop("TALLOWFEN_STANDIN_SCENARIO", None)
        # The override that loads the stand-in beside the program, for the program alone: CTest
        # gives it (tallowfen_standin_environment in the stand-in's CMakeLists.txt).
        standin = os.environ.get("TALLOWFEN_STANDIN_DLLOVERRIDES")
        if not standin:
            raise CaseFailure("TALLOWFEN_STANDIN_DLLOVERRIDES is not set; run the case through "
                              "CTest (ctest --preset windows -R acceptance.<case>)")
        overrides = self.env.get("WINEDLLOVERRIDES", "mscoree,mshtml=")
        self.program_env = dict(self.env, WINEDLLOVERRIDES=overrides + ";" + standin)

    def drive_c(self, name):
        return os.path.join(self.prefix, "drive_c", name)

    def run(self, args, timeout=60, check=False):
        """Runs a Windows program to its end; returns (exit code, stdout bytes, stderr text)."""
        # Files, not pipes: a Wine process that is the first to need the desktop starts
        # explorer.exe, which inherits its standard streams and lives on; reading a pipe to its
        # end would then wait for explorer.
        began = time.monotonic()
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            try:
                done = subprocess.run(["wine", *args], stdin=subprocess.DEVNULL, stdout=out,
                                      stderr=err, env=self.env, timeout=timeout)
            except subprocess.TimeoutExpired:
                raise CaseFailure(f"wine {' '.join(args)} did not end within {timeout} s")
            finally:
                if TRACE:
                    print(f"[{time.monotonic() - began:5.2f} s] wine {' '.join(args)}",
                          file=sys.stderr)
            out.seek(0)
            err.seek(0)
            stdout, stderr = out.read(), err.read().decode(errors="replace")
        if check and done.returncode != 0:
            raise CaseFailure(f"wine {' '.join(args)} failed ({done.returncode}): "
                              f"{stderr.strip()}")
        return done.returncode, stdout, stderr

    def start(self, exe, log_path, cwd=None):
        """Starts a Windows GUI program in the background, its standard streams off any pipe;
        cwd is its current folder (the driver's when None)."""
        with open(log_path, "ab") as stderr:
            return subprocess.Popen(["wine", exe], stdin=subprocess.DEVNULL,
                                    stdout=subprocess.DEVNULL, stderr=stderr,
                                    env=self.program_env, start_new_session=True, cwd=cwd)

    def windows_path(self, unix_path):
        with tempfile.TemporaryFile() as out:
            subprocess.run(["winepath", "-w", unix_path], stdin=subprocess.DEVNULL, stdout=out,
                           stderr=subprocess.DEVNULL, env=self.env, timeout=60)
            out.seek(0)
            return out.read().decode().strip()

    def startup_task(self):
        """The stored definition of the start-at-log-on task (text), or None when there is none."""
        try:
            with open(self.drive_c(os.path.join(TASKS_FOLDER, STARTUP_TASK)), "rb") as f:
                data = f.read()
        except FileNotFoundError:
            return None
        if data.startswith(b"\xff\xfe"):
            return data.decode("utf-16")
        return data.decode("utf-8-sig", errors="replace")

    def delete_startup_task(self):
        try:
            os.remove(self.drive_c(os.path.join(TASKS_FOLDER, STARTUP_TASK)))
        except FileNotFoundError:
            pass

    # Registry, through the prefix's own reg.exe so the wineserver's live state is what we see.

    def reg_values(self, key):
        """{name: (type, data text)} of a key, or None when the key does not exist."""
        code, out, _ = self.run(["reg", "query", key])
        if code != 0:
            return None
        values = {}
        for line in out.decode("latin-1").splitlines():
            if not line.startswith("    "):
                continue
            parts = line[4:].split("    ", 2)
            if len(parts) == 3:
                values[parts[0]] = (parts[1], parts[2])
            elif len(parts) == 2:
                values[parts[0]] = (parts[1], "")
        return values

    def reg_value(self, key, name):
        values = self.reg_values(key)
        if values is None:
            return None
        return values.get(name)

    def reg_delete_key(self, key):
        self.run(["reg", "delete", key, "/f"])

    def reg_delete_value(self, key, name):
        self.run(["reg", "delete", key, "/v", name, "/f"])

    def reg_set_dword(self, key, name, number):
        self.run(["reg", "add", key, "/v", name, "/t", "REG_DWORD", "/d", str(number), "/f"],
                 check=True)

    def reg_set_string(self, key, name, text):
        self.run(["reg", "add", key, "/v", name, "/t", "REG_SZ", "/d", text, "/f"], check=True)
