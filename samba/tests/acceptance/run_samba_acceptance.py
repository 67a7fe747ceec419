#!/usr/bin/python3
"""Tallowfen.exe watching a real Samba server, end to end: a private smbd on loopback, real SMB
clients (python3-impacket), the collector from the native build and the adapter netapi32.dll
beside the shipped program under Wine.

    run_samba_acceptance.py --build <windows build dir> --collector <tallowfen-collector>

Needs what the project's test command prepares (DISPLAY, a booted WINEPREFIX) and root.
Exit code 0 passed, 1 failed, 77 skipped (not root)."""

import argparse
import os
import re
import signal
import socket
import subprocess
import sys
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, os.path.join(SOURCE, "tests", "acceptance"))
sys.path.insert(0, os.path.join(SOURCE, "samba", "demo"))

import tfaccept  # noqa: E402

tfaccept.use_build(sys.argv[1:])

from tfaccept import check  # noqa: E402
from tfaccept.check import CaseFailure  # noqa: E402
from tfaccept.fixture import SCENARIO_NAME, Fixture  # noqa: E402
from tfaccept.logs import SESSION_LOG, SHARED_FILE_LOG, block, seconds  # noqa: E402
from tfaccept.probe import MAIN_WINDOW  # noqa: E402
from tfaccept.steps import (CLOCK_TOLERANCE, IDC_FILE_LIST, IDC_SESSION_LIST,  # noqa: E402
                            IDC_SHARE_LIST, end_with_exit, expect_log, log_ending_with, rows_of)

SKIPPED = 77
USER = "tallowfen-demo"
# Two poll cycles of the collector and the program, and the probe's round trips under Wine.
TWO_CYCLES = 10
SHARE_CYCLE = 25


def free_port():
    for port in range(44600, 44700):
        with socket.socket() as s:
            if s.connect_ex(("127.0.0.1", port)) != 0:
                return port
    raise CaseFailure("no free port from 44600 to 44699 for the private smbd")


def windows_path(unix_path):
    return "Z:" + unix_path.replace("/", "\\")


class SambaSide:
    """The private server and the collector, started and stopped by process id."""

    def __init__(self, folder, collector):
        self.folder = folder
        self.collector_exe = collector
        self.collector = None
        self.port = free_port()
        self.script = os.path.join(SOURCE, "scripts", "samba-server.sh")
        subprocess.run([self.script, "stop", folder], check=False)
        done = subprocess.run([self.script, "start", folder, str(self.port)],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if done.returncode != 0:
            raise CaseFailure(f"the private smbd did not start: {done.stderr.strip()}")
        # Its configuration, password and the snapshot are in a folder only root can change.
        self.private = done.stdout.strip()
        self.snapshot = os.path.join(self.private, "snapshot", "snapshot")
        with open(os.path.join(self.private, "share-root"), encoding="utf-8") as f:
            self.share_root = f.read().strip()
        from smbclients import demo_password
        self.password = demo_password(self.private)

    def start_collector(self):
        self.collector = subprocess.Popen(
            [self.collector_exe, "--smb-conf", os.path.join(self.private, "smb.conf"),
             "--snapshot", self.snapshot],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=open(os.path.join(self.private, "collector-stderr.txt"), "ab"))
        check.wait_until("a fresh snapshot", lambda: (self.snapshot_age() < 2, self.snapshot_age()), 20)

    def stop_collector(self):
        if self.collector and self.collector.poll() is None:
            self.collector.send_signal(signal.SIGTERM)
            try:
                code = self.collector.wait(timeout=20)
            except subprocess.TimeoutExpired:
                raise CaseFailure("the collector did not end within 20 s of SIGTERM")
            check.equal("the collector's exit code after SIGTERM", 0, code)
        self.collector = None

    def snapshot_age(self):
        """Seconds since the snapshot was taken, by its own time; infinite when there is none."""
        try:
            with open(self.snapshot, encoding="utf-8") as f:
                for line in f:
                    if line.startswith("taken\t"):
                        return time.time() - int(line.split("\t")[1]) / 1000
        except FileNotFoundError:
            pass
        return float("inf")

    def close(self):
        if self.collector and self.collector.poll() is None:
            self.collector.kill()
            self.collector.wait()
        subprocess.run([self.script, "stop", self.folder], check=False)


def rows_now(fx, list_id):
    return fx.probe.list_view(MAIN_WINDOW, list_id).rows


def lasting_rows(fx):
    """The session and file rows without the texts that move with the clock (start and active
    time are computed anew at every cycle)."""
    sessions = [row[:3] + row[5:] for row in rows_now(fx, IDC_SESSION_LIST)]
    return sessions, rows_now(fx, IDC_FILE_LIST)


def run_case(fx, samba):
    from smbclients import Client

    share = samba.share_root
    report = windows_path(os.path.join(share, "demo", "report.txt"))
    plan = windows_path(os.path.join(share, "demo", "plan.txt"))

    fx.fresh_state()
    samba.start_collector()
    proc = fx.start()
    fx.wait_main_window(proc)

    # A client connects: its row and its connected line, carrying the time of its tree connect.
    first = Client(samba.port, samba.password, "127.0.0.2")
    first.tree("demo")
    connected_at = time.time()
    row = rows_of(fx, IDC_SESSION_LIST, 1, timeout=TWO_CYCLES)[0]
    check.equal("session row (host, user, file count, idle time)",
                ["127.0.0.2", USER, "0", "00h 00m 00s"], row[:3] + row[5:])
    log = log_ending_with(fx, SESSION_LOG, rb"is connected from host 127\.0\.0\.2\r\n",
                          timeout=TWO_CYCLES)
    stamp = re.findall(rb"\r\n(\w{3} \d\d \d\d:\d\d:\d\d \d{4}) : User", log)[-1]
    check.near("connected line's time (the tree connect)", connected_at, seconds(stamp),
               CLOCK_TOLERANCE)

    # It opens a file for writing, then locks a range of it.
    handle = first.open("demo", "report.txt", write=True)
    check.equal("file rows after an open for writing", [[report, USER, "0", "Read/Write"]],
                rows_of(fx, IDC_FILE_LIST, 1, timeout=TWO_CYCLES))
    log_ending_with(fx, SHARED_FILE_LOG, rb"has started accessing shared file " +
                    re.escape(report.encode()) + rb"\r\n", timeout=TWO_CYCLES)
    check.wait_until("the session's file count to be 1",
                     lambda: (lasting_rows(fx)[0] == [["127.0.0.2", USER, "1", "00h 00m 00s"]],
                              rows_now(fx, IDC_SESSION_LIST)), TWO_CYCLES)
    first.lock(handle, 0, 100)
    check.wait_until("the file row's lock count to be 1",
                     lambda: (rows_now(fx, IDC_FILE_LIST) == [[report, USER, "1", "Read/Write"]],
                              rows_now(fx, IDC_FILE_LIST)), TWO_CYCLES)

    # Every share of the configuration, with its tree connects (last in the list on top).
    fx.probe.select_tab(MAIN_WINDOW, 2)
    expected_shares = [
        ["archive", "Old reports (read only)", windows_path(os.path.join(share, "archive")), "0"],
        ["demo", "Demo files", windows_path(os.path.join(share, "demo")), "1"],
    ]
    check.wait_until("the share list with each share's connections",
                     lambda: (rows_now(fx, IDC_SHARE_LIST) == expected_shares,
                              rows_now(fx, IDC_SHARE_LIST)), SHARE_CYCLE)
    fx.screenshot("shares")
    fx.probe.select_tab(MAIN_WINDOW, 0)

    # It closes the file and leaves.
    first.close(handle)
    first.leave()
    rows_of(fx, IDC_FILE_LIST, 0, timeout=TWO_CYCLES)
    rows_of(fx, IDC_SESSION_LIST, 0, timeout=TWO_CYCLES)
    log_ending_with(fx, SESSION_LOG, rb"is disconnected from host 127\.0\.0\.2 \r\n",
                    timeout=TWO_CYCLES)
    log_ending_with(fx, SHARED_FILE_LOG, rb"has stopped accessing shared file " +
                    re.escape(report.encode()) + rb" \r\n", timeout=TWO_CYCLES)

    # Another client holds a file open while the collector stops: the lists keep their rows and
    # nothing is written; when it runs again nothing is written twice.
    second = Client(samba.port, samba.password, "127.0.0.3")
    reading = second.open("demo", "plan.txt")
    rows_of(fx, IDC_SESSION_LIST, 1, timeout=TWO_CYCLES)
    check.equal("file rows of a read-only open", [[plan, USER, "0", "Read"]],
                rows_of(fx, IDC_FILE_LIST, 1, timeout=TWO_CYCLES))
    log_ending_with(fx, SHARED_FILE_LOG, rb"has started accessing shared file " +
                    re.escape(plan.encode()) + rb"\r\n", timeout=TWO_CYCLES)
    log_ending_with(fx, SESSION_LOG, rb"is connected from host 127\.0\.0\.3\r\n",
                    timeout=TWO_CYCLES)
    fx.screenshot("before-collector-stop")
    logs = (fx.read_log(SESSION_LOG), fx.read_log(SHARED_FILE_LOG))
    rows = lasting_rows(fx)

    def unchanged():
        now = ((fx.read_log(SESSION_LOG), fx.read_log(SHARED_FILE_LOG)), lasting_rows(fx))
        return now == (logs, rows), now

    samba.stop_collector()
    check.wait_until("the snapshot to be older than 5 s",
                     lambda: (samba.snapshot_age() > 5.5, samba.snapshot_age()), 15)
    check.holds("rows and logs while the collector is stopped", unchanged, 5)
    samba.start_collector()
    check.holds("rows and logs once the collector runs again", unchanged, 5)

    second.close(reading)
    second.leave()
    rows_of(fx, IDC_SESSION_LIST, 0, timeout=TWO_CYCLES)
    log_ending_with(fx, SESSION_LOG, rb"is disconnected from host 127\.0\.0\.3 \r\n",
                    timeout=TWO_CYCLES)
    log_ending_with(fx, SHARED_FILE_LOG, rb"has stopped accessing shared file " +
                    re.escape(plan.encode()) + rb" \r\n", timeout=TWO_CYCLES)

    end_with_exit(fx, proc, "button")
    expect_log(fx, SESSION_LOG, block(SESSION_LOG, [
        ("connected", USER, "127.0.0.2"), ("disconnected", USER, "127.0.0.2"),
        ("connected", USER, "127.0.0.3"), ("disconnected", USER, "127.0.0.3")]))
    expect_log(fx, SHARED_FILE_LOG, block(SHARED_FILE_LOG, [
        ("started", USER, report), ("stopped", USER, report),
        ("started", USER, plan), ("stopped", USER, plan)]))


def on_alarm(_signum, _frame):
    raise CaseFailure("the case ran out of time")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--collector", required=True)
    parser.add_argument("--timeout", type=int, default=240)
    args = parser.parse_args()
    name = "samba.acceptance"
    if os.geteuid() != 0:
        print(f"SKIP {name}: needs root (smbd, and smbstatus lists sessions to root only)")
        return SKIPPED

    signal.signal(signal.SIGALRM, on_alarm)
    signal.alarm(args.timeout)
    fx = samba = None
    try:
        for path, what in ((args.collector, "the collector (native preset)"),
                           (os.path.join(args.build, "samba", "netapi32.dll"), "the adapter")):
            if not os.path.isfile(path):
                raise CaseFailure(f"{what} is not built: {path} is missing")
        fx = Fixture(args.build, "samba")
        # The adapter in the stand-in's place beside the program, told where the snapshot is.
        os.remove(os.path.join(fx.dir, SCENARIO_NAME))
        subprocess.run(["cp", os.path.join(args.build, "samba", "netapi32.dll"),
                        os.path.join(fx.dir, "netapi32.dll")], check=True)
        samba = SambaSide(os.path.join(fx.dir, "server"), os.path.abspath(args.collector))
        fx.wine.program_env["TALLOWFEN_SNAPSHOT"] = samba.snapshot
        run_case(fx, samba)
    except CaseFailure as failure:
        print(f"FAIL {name}\n{failure}")
        if fx:
            print(f"  screenshot: {fx.screenshot('failure')}")
        return 1
    except Exception:
        print(f"FAIL {name}: the driver broke\n{traceback.format_exc()}")
        return 1
    finally:
        signal.alarm(0)
        if fx:
            fx.close()
        if samba:
            samba.close()
    print(f"PASS {name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
