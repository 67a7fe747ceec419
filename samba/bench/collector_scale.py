#!/usr/bin/python3
"""The collector on a private Samba server with real SMB clients: its CPU time per minute on a
quiet server, with one change every 5 s and under churn; how old the snapshot gets; the time
from a client's open to its row; and the time of one full read against the number of opens.
Prints figures and never fails on them; run as root.

    collector_scale.py <tallowfen-collector> [--opens 10,1000,10000] [--quiet-seconds 60]"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(SOURCE, "samba", "demo"))
SERVER_SCRIPT = os.path.join(SOURCE, "scripts", "samba-server.sh")
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """CPU seconds of a live process itself and of the children it has waited for."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    utime, stime, cutime, cstime = (int(fields[i]) for i in (11, 12, 13, 14))
    return (utime + stime) / TICKS, (cutime + cstime) / TICKS


class Rig:
    def __init__(self, collector, port):
        self.collector_exe = collector
        self.folder = tempfile.mkdtemp(prefix="tallowfen-scale-")
        self.port = port
        # The server's configuration, password, share and room for the snapshot are named in a
        # folder of root's.
        self.private = subprocess.run([SERVER_SCRIPT, "start", self.folder, str(port)], check=True,
                                      stdout=subprocess.PIPE, text=True).stdout.strip()
        try:
            from smbclients import demo_password
            self.password = demo_password(self.private)
            with open(os.path.join(self.private, "share-root")) as f:
                self.demo = os.path.join(f.read().strip(), "demo")
        except BaseException:
            # A server left running would hold the port and answer the next rig's clients.
            subprocess.run([SERVER_SCRIPT, "stop", self.folder], check=False)
            raise
        self.conf = os.path.join(self.private, "smb.conf")
        self.snapshot = os.path.join(self.private, "snapshot", "snapshot")
        self.proc = None
        self.clients = []

    def make_files(self, count):
        folder = os.path.join(self.demo, "many")
        os.makedirs(folder, exist_ok=True)
        existing = len(os.listdir(folder))
        for i in range(existing, count):
            open(os.path.join(folder, f"f{i:06d}"), "w").close()
        subprocess.run(["chown", "-R", "tallowfen-demo", folder], check=True)

    def connect(self, count, first=2):
        from smbclients import Client
        for n in range(first, first + count):
            source = f"127.0.{n // 250}.{n % 250 + 2}"
            self.clients.append(Client(self.port, self.password, source))

    def start_collector(self):
        self.proc = subprocess.Popen([self.collector_exe, "--smb-conf", self.conf, "--snapshot",
                                      self.snapshot], stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 60
        while self.age() > 2 and time.monotonic() < deadline:
            time.sleep(0.05)

    def stop_collector(self):
        if self.proc:
            self.proc.terminate()
            self.proc.wait()
            self.proc = None

    def snapshot_text(self):
        try:
            with open(self.snapshot, encoding="utf-8") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def age(self):
        for line in self.snapshot_text().splitlines()[:2]:
            if line.startswith("taken\t"):
                return time.time() - int(line.split("\t")[1]) / 1000
        return float("inf")

    def close(self):
        self.stop_collector()
        for client in self.clients:
            try:
                client.leave()
            except Exception:  # a client the server dropped
                pass
        subprocess.run([SERVER_SCRIPT, "stop", self.folder], check=False)
        subprocess.run(["rm", "-rf", self.folder, self.private], check=False)


def measure(rig, seconds, change=None, every=None):
    """CPU seconds per minute of the collector with its smbstatus runs and of the collector
    itself, and the snapshot's greatest age seen every 0.1 s, while change() runs every `every`
    seconds."""
    worst = 0.0
    begin_cpu, began = cpu_seconds(rig.proc.pid), time.monotonic()
    next_change = began
    while time.monotonic() - began < seconds:
        if change and time.monotonic() >= next_change:
            change()
            next_change += every
        worst = max(worst, rig.age())
        time.sleep(0.1)
    elapsed = time.monotonic() - began
    own, children = (now - then for now, then in zip(cpu_seconds(rig.proc.pid), begin_cpu))
    return (own + children) * 60 / elapsed, own * 60 / elapsed, worst


def toggler(client, path):
    state = {"handle": None}

    def change():
        if state["handle"]:
            client.close(state["handle"])
            state["handle"] = None
        else:
            state["handle"] = client.open("demo", path)
    return change


def database_read(rig):
    """The time of one read of the open-file databases, by the bench beside the collector."""
    bench = os.path.join(os.path.dirname(rig.collector_exe), "samba_database_bench")
    if not os.path.exists(bench):
        return "(no samba_database_bench beside the collector)"
    done = subprocess.run([bench, os.path.join(rig.private, "state", "lock")], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)
    return done.stdout.strip()


def report_cost(label, cpu, own, worst):
    print(f"  {label}: {cpu:.2f} CPU-s per minute ({cpu / 60 * 100:.2f} % of a core; the "
          f"collector itself {own:.2f}), snapshot at most {worst:.2f} s old")


def quiet_and_changing(collector, port, seconds):
    rig = Rig(collector, port)
    try:
        rig.connect(5)
        for client in rig.clients:
            client.open("demo", "report.txt")
            client.open("demo", "plan.txt")
        rig.start_collector()
        time.sleep(1)
        print(f"5 sessions with 2 open files each, over {seconds} s:")
        report_cost("quiet", *measure(rig, seconds))
        report_cost("one change every 5 s", *measure(rig, seconds, toggler(rig.clients[0], "report.txt"), 5))
    finally:
        rig.close()


def churn_and_latency(collector, port, seconds):
    rig = Rig(collector, port)
    try:
        rig.make_files(1020)
        rig.connect(100)
        handles = []
        for n, client in enumerate(rig.clients):
            handles.append([client.open("demo", f"many/f{n * 10 + k:06d}") for k in range(10)])
        rig.start_collector()
        time.sleep(1)
        turn = {"n": 0}

        def churn():
            n = turn["n"] % len(rig.clients)
            turn["n"] += 1
            rig.clients[n].close(handles[n].pop(0))
            handles[n].append(rig.clients[n].open("demo", f"many/f{n * 10 + turn['n'] % 10:06d}"))
        print(f"100 sessions with 10 open files each, one close and open every second, over {seconds} s:")
        report_cost("churn", *measure(rig, seconds, churn, 1))
        print(f"  {database_read(rig)}")

        client, times = rig.clients[0], []
        for i in range(20):
            name = f"f{1000 + i:06d}"  # opened by no other client
            began = time.monotonic()
            handle = client.open("demo", f"many/{name}")
            while name not in rig.snapshot_text():
                time.sleep(0.01)
            times.append(time.monotonic() - began)
            client.close(handle)
            time.sleep(0.3)
        print(f"  from a client's open to its row in the snapshot, 20 opens: median "
              f"{statistics.median(times):.2f} s, worst {max(times):.2f} s")
    finally:
        rig.close()


def read_times(collector, port, sizes):
    print("one full read against the number of opens (10 sessions, distinct files, a lock on "
          "every tenth):")
    rig = Rig(collector, port)
    try:
        rig.make_files(max(sizes))
        rig.connect(10)
        opened = 0
        for size in sorted(sizes):
            while opened < size:
                client = rig.clients[opened % 10]
                handle = client.open("demo", f"many/f{opened:06d}", write=True)
                if opened % 10 == 0:
                    client.lock(handle, 0, 1)
                opened += 1
            runs, cpu = [], []
            for _ in range(5):
                began, before = time.monotonic(), os.times()
                subprocess.run(["smbstatus", "-s", rig.conf, "-B", "-n"], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, check=True)
                after = os.times()
                runs.append(time.monotonic() - began)
                cpu.append(after.children_user + after.children_system
                           - before.children_user - before.children_system)
            began = time.monotonic()
            subprocess.run([collector, "--smb-conf", rig.conf, "--snapshot", rig.snapshot, "--once"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
            once = time.monotonic() - began
            rig.start_collector()
            worst = measure(rig, 10)[2]
            rig.stop_collector()
            print(f"  {size:>7} opens: smbstatus -B -n {min(runs) * 1000:.0f} ms, "
                  f"{min(cpu) * 1000:.0f} ms CPU (best of 5); "
                  f"the collector's first read with testparm {once * 1000:.0f} ms; "
                  f"snapshot at most {worst:.2f} s old over 10 s")
            print(f"           {database_read(rig)}")
    finally:
        rig.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("collector")
    parser.add_argument("--opens", default="10,1000,10000")
    parser.add_argument("--quiet-seconds", type=float, default=60)
    parser.add_argument("--churn-seconds", type=float, default=30)
    args = parser.parse_args()
    if os.geteuid() != 0:
        print("collector scale: skipped (needs root for smbd and smbstatus)")
        return 0
    collector = os.path.abspath(args.collector)
    if args.quiet_seconds > 0:
        quiet_and_changing(collector, 44701, args.quiet_seconds)
    if args.churn_seconds > 0:
        churn_and_latency(collector, 44702, args.churn_seconds)
    if args.opens:
        read_times(collector, 44703, [int(n) for n in args.opens.split(",")])
    return 0


if __name__ == "__main__":
    sys.exit(main())
