#!/usr/bin/python3
"""The collector against a real Samba server: a private smbd on loopback (scripts/samba-server.sh)
and real SMB clients (python3-impacket). Each case starts its own server and collector and stops
both by process id.

    run_collector_server_tests.py --collector <tallowfen-collector> [case ...]

Needs root (smbd, smbstatus). Exit code 0 passed, 1 failed, 77 skipped (not root)."""

import argparse
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, os.path.join(SOURCE, "samba", "demo"))
sys.path.insert(0, HERE)

SKIPPED = 77
SERVER_SCRIPT = os.path.join(SOURCE, "scripts", "samba-server.sh")
USER = "tallowfen-demo"


class Failure(Exception):
    pass


def wait_until(what, probe, timeout):
    """probe() gives (done, what it saw); waits for done, else fails with the last sight."""
    deadline = time.monotonic() + timeout
    while True:
        done, seen = probe()
        if done:
            return seen
        if time.monotonic() > deadline:
            raise Failure(f"{what}: not within {timeout} s; last seen: {seen!r}")
        time.sleep(0.05)


def free_port():
    for port in range(44720, 44800):
        with socket.socket() as s:
            if s.connect_ex(("127.0.0.1", port)) != 0:
                return port
    raise Failure("no free port from 44720 to 44799 for the private smbd")


class Snapshot:
    def __init__(self, text):
        self.text = text
        self.taken = 0
        self.sessions, self.files, self.shares = [], [], []
        for line in text.splitlines():
            fields = line.split("\t")
            if fields[0] == "taken":
                self.taken = int(fields[1])
            elif fields[0] == "session":
                self.sessions.append(fields[1:])
            elif fields[0] == "file":
                self.files.append(fields[1:])
            elif fields[0] == "share":
                self.shares.append(fields[1:])

    def clients(self):
        return sorted(s[0] for s in self.sessions)

    def share_uses(self, name):
        return next(int(s[3]) for s in self.shares if s[0] == name)


class Server:
    """A private smbd, started and stopped through the project's script."""

    def __init__(self, folder):
        self.folder = folder
        self.port = free_port()
        self.conf = os.path.join(folder, "smb.conf")
        done = subprocess.run([SERVER_SCRIPT, "start", folder, str(self.port)],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if done.returncode != 0:
            raise Failure(f"the private smbd did not start: {done.stderr.strip()}")
        self.pid = int(done.stdout.strip())

    def stop(self):
        subprocess.run([SERVER_SCRIPT, "stop", self.folder], check=False)

    def child_of(self, client_port):
        """The smbd process that serves the client connected from that local port."""
        out = subprocess.run(["smbstatus", "-s", self.conf, "-p", "-n"], stdout=subprocess.PIPE,
                             text=True, check=True).stdout
        for line in out.splitlines():
            if f":{client_port})" in line:
                return int(line.split()[0])
        raise Failure(f"no smbd process serves the client on port {client_port}")


class Collector:
    def __init__(self, exe, conf, folder, interval=None):
        self.snapshot = os.path.join(folder, "snapshot")
        self.stderr_path = os.path.join(folder, "collector-stderr.txt")
        args = [exe, "--smb-conf", conf, "--snapshot", self.snapshot]
        if interval:
            args += ["--interval", str(interval)]
        self.proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=open(self.stderr_path, "ab"))

    def read(self):
        try:
            with open(self.snapshot, encoding="utf-8") as f:
                return Snapshot(f.read())
        except FileNotFoundError:
            return None

    def wait_for(self, what, test, timeout=10):
        def probe():
            snap = self.read()
            return bool(snap) and test(snap), snap and snap.text
        wait_until(what, probe, timeout)
        return self.read()

    def stderr(self):
        with open(self.stderr_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
                raise Failure("the collector did not end within 20 s of SIGTERM")


def run_once(exe, conf, snapshot):
    return subprocess.run([exe, "--smb-conf", conf, "--snapshot", snapshot, "--once"],
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          text=True, timeout=60)


def local_port(client):
    return client.conn.getSMBServer().get_socket().getsockname()[1]


# The cases. Each gets a folder, a running server and the collector's path.

def case_logon_in_progress(folder, server, exe):
    """A session still authenticating is no session: only the logged-on client is listed."""
    from halfclients import HalfLogon
    from smbclients import Client
    client = Client(server.port, "127.0.0.2")
    half = HalfLogon(server.port, "127.0.0.3")
    try:
        snapshot = os.path.join(folder, "snapshot")
        done = run_once(exe, server.conf, snapshot)
        if done.returncode != 0:
            raise Failure(f"the collector failed: {done.stderr.strip()}")
        with open(snapshot, encoding="utf-8") as f:
            snap = Snapshot(f.read())
        if snap.clients() != ["127.0.0.2"]:
            raise Failure(f"sessions {snap.sessions!r}, expected only 127.0.0.2's")
    finally:
        half.leave()
        client.leave()


def case_pid_directory_of_another_server(folder, server, exe):
    """A configuration whose own smbd never ran but whose pid directory is the running smbd's
    gives no snapshot, and the good one stays."""
    other = os.path.join(folder, "other")
    os.makedirs(os.path.join(other, "lock"))
    with open(server.conf, encoding="utf-8") as f:
        text = f.read()
    lock = next(line.split("=", 1)[1].strip() for line in text.splitlines()
                if line.strip().startswith("lock directory"))
    conf = os.path.join(other, "smb.conf")
    with open(conf, "w", encoding="utf-8") as f:
        f.write(text.replace(lock, os.path.join(other, "lock")))
    snapshot = os.path.join(folder, "snapshot")
    with open(snapshot, "w", encoding="utf-8") as f:
        f.write("the last good one\n")
    done = run_once(exe, conf, snapshot)
    with open(snapshot, encoding="utf-8") as f:
        kept = f.read()
    if done.returncode == 0 or kept != "the last good one\n":
        raise Failure(f"the collector read another server's smbd as this one's "
                      f"(exit code {done.returncode}, snapshot {kept!r})")
    if "serves" not in done.stderr:
        raise Failure(f"the collector's message does not say why: {done.stderr.strip()!r}")


def case_smbd_ends_during_reads(folder, server, exe):
    """smbd stopping while clients are connected is never a server without clients: the last
    snapshot still lists them, and the collector says smbd is not running."""
    from smbclients import Client
    clients = [Client(server.port, f"127.0.0.{n}") for n in (2, 3, 4)]
    for c in clients:
        c.open("demo", "report.txt")
    collector = Collector(exe, server.conf, folder, interval=20)
    try:
        collector.wait_for("the three clients", lambda s: len(s.sessions) == 3)
        server.stop()
        wait_until("the collector to say smbd stopped",
                   lambda: ("smbd is not running" in collector.stderr(), collector.stderr()), 10)
        last = collector.read()
        if len(last.sessions) != 3 or len(last.files) != 3:
            raise Failure(f"the last snapshot lost the clients as smbd stopped:\n{last.text}")
    finally:
        collector.stop()


def case_changes_seen_within_two_seconds(folder, server, exe):
    """Between full reads the collector renews the snapshot's time each second, and each kind
    of change shows within 2 s: an open, a close, a lock, a new tree connect in an existing
    session, a new client, and an smbd child killed without a word to the databases' owners."""
    from smbclients import Client
    first = Client(server.port, "127.0.0.2")
    first.tree("demo")
    collector = Collector(exe, server.conf, folder)
    try:
        collector.wait_for("the first client", lambda s: s.clients() == ["127.0.0.2"])
        taken = collector.read().taken
        collector.wait_for("a renewed time on a quiet server", lambda s: s.taken >= taken + 1500, 4)

        handle = first.open("demo", "report.txt", write=True)
        collector.wait_for("an open", lambda s: len(s.files) == 1, 2.5)
        first.lock(handle, 0, 10)
        collector.wait_for("a lock", lambda s: s.files and s.files[0][2] == "1", 2.5)
        first.tree("archive")
        collector.wait_for("a tree connect", lambda s: s.share_uses("archive") == 1, 2.5)
        first.close(handle)
        collector.wait_for("a close", lambda s: not s.files, 2.5)

        second = Client(server.port, "127.0.0.3")
        second.open("demo", "plan.txt")
        collector.wait_for("a new client", lambda s: s.clients() == ["127.0.0.2", "127.0.0.3"], 2.5)
        os.kill(server.child_of(local_port(second)), signal.SIGKILL)
        collector.wait_for("a killed smbd child", lambda s: s.clients() == ["127.0.0.2"] and not s.files, 2.5)
    finally:
        collector.stop()
        first.leave()


CASES = {
    "logon-in-progress": case_logon_in_progress,
    "pid-directory-of-another-server": case_pid_directory_of_another_server,
    "smbd-ends-during-reads": case_smbd_ends_during_reads,
    "changes-seen-within-two-seconds": case_changes_seen_within_two_seconds,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--collector", required=True)
    parser.add_argument("cases", nargs="*")
    args = parser.parse_args()
    if os.geteuid() != 0:
        print("collector server tests: skipped (needs root for smbd and smbstatus)")
        return SKIPPED
    exe = os.path.abspath(args.collector)
    failed = 0
    for name in args.cases or CASES:
        folder = tempfile.mkdtemp(prefix="tallowfen-server-test-")
        os.chmod(folder, 0o755)  # the demo user reaches the shares through it
        server = None
        try:
            server = Server(folder)
            CASES[name](folder, server, exe)
            print(f"PASS {name}", flush=True)
        except Exception as e:  # a case's failure is told and the next case runs
            failed += 1
            print(f"FAIL {name}: {e}", flush=True)
            if not isinstance(e, Failure):
                traceback.print_exc()
        finally:
            if server:
                server.stop()
            shutil.rmtree(folder, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
