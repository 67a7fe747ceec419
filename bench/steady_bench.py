#!/usr/bin/env python3
"""Under Wine with the stand-in: the shipped program's CPU time per minute and private memory in a
steady state, its shown list holding 10,000 or 1,000,000 rows, next to the same with empty lists. Prints
figures; never passes or fails on them.

    python3 bench/steady_bench.py --build build/windows [--seconds 60] [--only TEXT] [--display TEXT]
(WINEPREFIX and DISPLAY as the test command sets them.)"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "acceptance"))

import tfaccept  # noqa: E402

tfaccept.use_build(sys.argv[1:])
# What CTest gives the acceptance cases: the override that loads the stand-in beside the program.
os.environ.setdefault("TALLOWFEN_STANDIN_DLLOVERRIDES", "netapi32=n")

from tfaccept import check  # noqa: E402
from tfaccept.fixture import Fixture  # noqa: E402
from tfaccept.probe import MAIN_WINDOW, SC_CLOSE  # noqa: E402

SETTINGS = {"RunStartup": 0, "PlaySound": 0, "MinTrayOnStart": 0, "ClearLog": 0,
            "EnableSessionLog": 1, "EnableSharedFileLog": 1}


# Wine 8 answers neither GetProcessTimes nor GetProcessMemoryInfo for another process, so the
# figures come from Linux, where a Windows process of Wine is a process of its own.


def find_process(comm, wanted):
    """The pid of the process named comm whose environment or command line wanted() accepts."""
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/comm") as f:
                if f.read().strip() != comm:
                    continue
            with open(f"/proc/{pid}/environ", "rb") as f:
                environ = f.read().split(b"\0")
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                cmdline = f.read().split(b"\0")
            if wanted(environ, cmdline):
                return pid
        except OSError:
            continue
    return None


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def private_bytes(pid):
    """Resident private memory (Private_Clean + Private_Dirty): the nearest Linux figure to a
    Windows process's private bytes."""
    total = 0
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            if line.startswith(("Private_Clean:", "Private_Dirty:")):
                total += int(line.split()[1]) * 1024
    return total


def calls(fx, function, entries):
    """How many calls of the function the stand-in answered with so many records."""
    try:
        with open(os.path.join(fx.dir, "netapi32-calls.txt"), encoding="utf-8") as f:
            return sum(1 for line in f
                       if line.startswith(function + " ") and f" entries={entries}" in line)
    except FileNotFoundError:
        return 0


def measure(fx, name, scenario, tab, function, rows, seconds, empty_memory=None, cpu_target=1):
    fx.fresh_state(settings=SETTINGS)
    fx.scenario(scenario)
    try:
        os.remove(os.path.join(fx.dir, "netapi32-calls.txt"))
    except FileNotFoundError:
        pass
    proc = fx.start()
    try:
        fx.wait_main_window(proc)
        fx.probe.select_tab(MAIN_WINDOW, tab)
        # Reading 10,000 rows across processes takes minutes under Wine: the stand-in's calls
        # tell when the rows have been there for a few cycles.
        check.wait_until(f"three cycles of {rows} records",
                         lambda: (calls(fx, function, rows) >= 3, None), 300 + rows / 2000)
        exe = fx.exe.encode()
        program = find_process("Tallowfen.exe", lambda env, cmd: any(exe in c for c in cmd))
        prefix = f"WINEPREFIX={fx.wine.prefix}".encode()
        server = find_process("wineserver", lambda env, cmd: prefix in env)
        if program is None:
            print(f"{name}: the program's process was not found", flush=True)
            return None
        # A few cycles go by before the figures start, so that nothing of the start-up counts.
        time.sleep(5)
        began = time.monotonic()
        cpu_before = cpu_seconds(program)
        server_before = cpu_seconds(server) if server else None
        time.sleep(seconds)
        cpu_after = cpu_seconds(program)
        server_after = cpu_seconds(server) if server else None
        minutes = (time.monotonic() - began) / 60
        memory = private_bytes(program)
        figures = (f"{name}: program {(cpu_after - cpu_before) / minutes:.2f} CPU-s/min "
                   f"(target <= {cpu_target:g}), private memory {memory / 2**20:.1f} MB")
        if empty_memory is None:
            figures += " (target <= 20 MB)"
        else:
            figures += (f", {(memory - empty_memory) / rows:.0f} bytes per row above the empty "
                        "program" + (" (target <= 400)" if rows >= 1000000 else ""))
        if server_before is not None:
            figures += f"; the prefix's wineserver {(server_after - server_before) / minutes:.2f} CPU-s/min"
        print(figures, flush=True)
        return memory
    finally:
        fx.probe.syscommand(MAIN_WINDOW, SC_CLOSE)
        try:
            fx.wait_exit(proc, "the close box", 30)
        finally:
            fx.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--only", help="measure only the cases whose name holds this text (the "
                        "empty lists are measured all the same, for the bytes per row)")
    parser.add_argument("--display", default="no window manager",
                        help="what the display the program runs on has, for the heading")
    args = parser.parse_args()
    fx = Fixture(args.build, "bench-steady")
    # Every enumeration call appends a line to netapi32-calls.txt beside the stand-in.
    fx.wine.program_env["TALLOWFEN_STANDIN_CALLS"] = "1"
    print(f"Steady state over {args.seconds:.0f} s, the program as shipped (three pages, their "
          f"workers; the measured list's tab shown; {args.display})", flush=True)
    empty = measure(fx, "empty lists", [], 1, "NetFileEnum", 0, args.seconds)
    cases = [
        ("10,000 unchanged open files", [("files", 10000, "C:\\share\\file", "alice", 3, 1)], 1,
         "NetFileEnum", 10000),
        ("1,000,000 unchanged open files",
         [("files", 1000000, "C:\\share\\file", "alice", 3, 1)], 1, "NetFileEnum", 1000000),
        # As a server counts them: each session started an hour ago, its active time growing.
        ("10,000 sessions (their active times grow every second)",
         [("session-times", "started"),
          ("sessions", 10000, "HOST", "user", 2, int(time.time()) - 3725, 59)], 0,
         "NetSessionEnum", 10000),
        ("10,000 sessions (their active times fixed)",
         [("sessions", 10000, "HOST", "user", 2, 3725, 59)], 0, "NetSessionEnum", 10000),
    ]
    for name, scenario, tab, function, rows in cases:
        if args.only is None or args.only in name:
            # Sessions whose times alone change are to cost next to nothing.
            measure(fx, name, scenario, tab, function, rows, args.seconds, empty,
                    0.5 if function == "NetSessionEnum" else 1)


if __name__ == "__main__":
    sys.exit(main())
