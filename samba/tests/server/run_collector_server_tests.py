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
        done = subprocess.run([SERVER_SCRIPT, "start", folder, str(self.port)],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if done.returncode != 0:
            raise Failure(f"the private smbd did not start: {done.stderr.strip()}")
        # Its configuration, state, pid and the demo user's password are in a folder of root's.
        self.private = done.stdout.strip()
        try:
            self.conf = os.path.join(self.private, "smb.conf")
            with open(os.path.join(self.private, "smbd.pid"), encoding="ascii") as f:
                self.pid = int(f.read().strip())
            from smbclients import demo_password
            self.password = demo_password(self.private)
        except BaseException:  # a server no case will stop
            self.stop()
            raise

    def stop(self):
        subprocess.run([SERVER_SCRIPT, "stop", self.folder], check=False)
        shutil.rmtree(self.private, ignore_errors=True)

    def child_of(self, client_port):
        """The smbd process that serves the client connected from that local port."""
        out = subprocess.run(["smbstatus", "-s", self.conf, "-p", "-n"], stdout=subprocess.PIPE,
                             text=True, check=True).stdout
        for line in out.splitlines():
            if f":{client_port})" in line:
                return int(line.split()[0])
        raise Failure(f"no smbd process serves the client on port {client_port}")


def smbstatus_wrapper(folder, version=None):
    """An smbstatus that logs each run's arguments to <folder>/smbstatus-runs and runs the real
    one; with a version, it answers -V with that instead. Returns (path, log path)."""
    path, log = os.path.join(folder, "smbstatus"), os.path.join(folder, "smbstatus-runs")
    answer = f'if [ "$1" = -V ]; then echo "Version {version}"; exit 0; fi\n' if version else ""
    with open(path, "w", encoding="ascii") as f:
        f.write(f'#!/bin/sh\necho "$*" >> {log}\n{answer}exec /usr/bin/smbstatus "$@"\n')
    os.chmod(path, 0o755)
    return path, log


def full_reads(log):
    """How many times the collector ran smbstatus for a full read."""
    try:
        with open(log, encoding="ascii") as f:
            return sum(1 for line in f if "-B -n" in line)
    except FileNotFoundError:
        return 0


class Collector:
    def __init__(self, exe, conf, folder, interval=None, operators=None, smbstatus=None):
        self.snapshot = os.path.join(folder, "run", "snapshot")
        self.requests = os.path.join(folder, "run", "requests")
        self.stderr_path = os.path.join(folder, "collector-stderr.txt")
        args = [exe, "--smb-conf", conf, "--snapshot", self.snapshot]
        if interval:
            args += ["--interval", str(interval)]
        if operators:
            args += ["--operators", operators]
        if smbstatus:
            args += ["--smbstatus", smbstatus]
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
    client = Client(server.port, server.password, "127.0.0.2")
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
    clients = [Client(server.port, server.password, f"127.0.0.{n}") for n in (2, 3, 4)]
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
    first = Client(server.port, server.password, "127.0.0.2")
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

        second = Client(server.port, server.password, "127.0.0.3")
        second.open("demo", "plan.txt")
        collector.wait_for("a new client", lambda s: s.clients() == ["127.0.0.2", "127.0.0.3"], 2.5)
        os.kill(server.child_of(local_port(second)), signal.SIGKILL)
        collector.wait_for("a killed smbd child", lambda s: s.clients() == ["127.0.0.2"] and not s.files, 2.5)
    finally:
        collector.stop()
        first.leave()


def rows(snapshot_text):
    """The snapshot's rows without its time."""
    return [line for line in snapshot_text.splitlines() if not line.startswith("taken\t")]


def case_open_files_from_the_databases(folder, server, exe):
    """Opens, closes and locks in existing sessions are read from smbd's databases, without an
    smbstatus run, and give exactly the snapshot smbstatus gives for the same moment."""
    from smbclients import Client
    with open(os.path.join(server.private, "share-root"), encoding="utf-8") as f:
        demo = os.path.join(f.read().strip(), "demo")
    odd = "a   b ファイル Ω.txt"
    with open(os.path.join(demo, odd), "w", encoding="utf-8") as f:
        f.write("x")
    shutil.chown(os.path.join(demo, odd), USER)
    doomed = "to be deleted.txt"
    with open(os.path.join(demo, doomed), "w", encoding="utf-8") as f:
        f.write("x")
    shutil.chown(os.path.join(demo, doomed), USER)
    first = Client(server.port, server.password, "127.0.0.2")
    second = Client(server.port, server.password, "127.0.0.3")
    # A tree's first open also changes its tree connect's record: that one is read fully.
    for client in (first, second):
        client.close(client.open("demo", "plan.txt"))
    wrapper, log = smbstatus_wrapper(folder)
    collector = Collector(exe, server.conf, folder, smbstatus=wrapper)
    try:
        wait_until("the collector to trust the databases",
                   lambda: ("read from smbd's databases" in collector.stderr(), collector.stderr()), 10)
        collector.wait_for("both clients", lambda s: s.clients() == ["127.0.0.2", "127.0.0.3"])
        handles = {}

        def step_open(who, client, name, write=False):
            handles[who + name] = client.open("demo", name, write=write)

        def delete_on_close():
            """An open that asks for its file to go when it closes: the file's record then holds a
            pending delete-on-close token."""
            from impacket import smb3structs as smb2
            tid = second.tree("demo")
            fid = second.conn.openFile(tid, doomed, desiredAccess=smb2.FILE_READ_DATA | smb2.DELETE,
                                       shareMode=smb2.FILE_SHARE_READ | smb2.FILE_SHARE_WRITE | smb2.FILE_SHARE_DELETE)
            second.conn.getSMBServer().setInfo(tid, fid, inputBlob=b"\x01", infoType=smb2.SMB2_0_INFO_FILE,
                                               fileInfoClass=smb2.SMB2_FILE_DISPOSITION_INFO)
            handles["doomed"] = (tid, fid)

        steps = [
            ("an open", lambda: step_open("a", first, "report.txt", True), lambda s: len(s.files) == 1),
            ("an odd name", lambda: step_open("b", second, "Berichte/Übersicht Ω.txt"), lambda s: len(s.files) == 2),
            ("a lock", lambda: first.lock(handles["areport.txt"], 0, 10), lambda s: any(f[2] == "1" for f in s.files)),
            ("a second lock", lambda: first.lock(handles["areport.txt"], 20, 5, exclusive=False),
             lambda s: any(f[2] == "2" for f in s.files)),
            ("a second open of one file", lambda: step_open("b", second, "report.txt"), lambda s: len(s.files) == 3),
            ("spaces and non-Latin letters", lambda: step_open("a", first, odd), lambda s: len(s.files) == 4),
            ("a close", lambda: first.close(handles.pop("areport.txt")), lambda s: len(s.files) == 3),
            ("a file to be deleted when closed", delete_on_close, lambda s: len(s.files) == 4),
            ("its close", lambda: second.close(handles.pop("doomed")), lambda s: len(s.files) == 3),
        ]
        for what, change, seen in steps:
            reads = full_reads(log)
            change()
            snap = collector.wait_for(what, seen, 2.5)
            if full_reads(log) != reads:
                raise Failure(f"{what}: smbstatus ran for it")
            once = os.path.join(folder, "once", "snapshot")
            done = run_once(exe, server.conf, once)
            if done.returncode != 0:
                raise Failure(f"the collector's smbstatus read failed: {done.stderr.strip()}")
            with open(once, encoding="utf-8") as f:
                expected = f.read()
            if rows(collector.read().text) != rows(expected):
                raise Failure(f"{what}: the databases gave\n{snap.text}\nsmbstatus gave\n{expected}")
        if "through smbstatus from now on" in collector.stderr():
            raise Failure(f"the collector stopped reading the databases: {collector.stderr()}")
    finally:
        collector.stop()
        first.leave()
        second.leave()


def case_smbd_started_again(folder, server, exe):
    """smbd starting again clears its databases: the collector checks them anew against smbstatus
    before it reads the open files from them alone."""
    from smbclients import Client
    wrapper, log = smbstatus_wrapper(folder)
    collector = Collector(exe, server.conf, folder, smbstatus=wrapper)
    notice = "read from smbd's databases"
    again = None
    try:
        wait_until("the collector to trust the databases",
                   lambda: (collector.stderr().count(notice) == 1, collector.stderr()), 10)
        server.stop()
        wait_until("the collector to see smbd stopped",
                   lambda: ("cannot read" in collector.stderr(), collector.stderr()), 10)
        again = Server(folder)
        wait_until("the collector to trust the new databases",
                   lambda: (collector.stderr().count(notice) == 2, collector.stderr()), 15)
        client = Client(again.port, again.password, "127.0.0.2")
        client.close(client.open("demo", "plan.txt"))
        collector.wait_for("the client", lambda s: s.clients() == ["127.0.0.2"] and not s.files, 5)
        reads = full_reads(log)
        client.open("demo", "report.txt")
        collector.wait_for("an open", lambda s: len(s.files) == 1, 2.5)
        if full_reads(log) != reads:
            raise Failure("the open after smbd started again was read through smbstatus")
        client.leave()
    finally:
        collector.stop()
        if again:
            again.stop()


def case_unknown_samba_version(folder, server, exe):
    """For a Samba version whose databases it does not know, the collector says so and reads
    every change through smbstatus."""
    from smbclients import Client
    client = Client(server.port, server.password, "127.0.0.2")
    client.tree("demo")
    wrapper, log = smbstatus_wrapper(folder, version="4.99.1")
    collector = Collector(exe, server.conf, folder, smbstatus=wrapper)
    try:
        collector.wait_for("the client", lambda s: s.clients() == ["127.0.0.2"])
        wait_until("the collector to say why it reads through smbstatus",
                   lambda: ("4.99.1" in collector.stderr() and "through smbstatus" in collector.stderr(),
                            collector.stderr()), 5)
        reads = full_reads(log)
        handle = client.open("demo", "report.txt")
        collector.wait_for("an open", lambda s: len(s.files) == 1, 2.5)
        client.close(handle)
        collector.wait_for("a close", lambda s: not s.files, 2.5)
        if full_reads(log) < reads + 2:
            raise Failure(f"the open and the close were not read through smbstatus ({full_reads(log) - reads} runs)")
    finally:
        collector.stop()
        client.leave()


OPERATORS = "tallowfen-test-ops"
OPERATOR = "tallowfen-test-op"
READER = "tallowfen-test-reader"


def ensure_accounts():
    """Test accounts without a shell or home: an operator in OPERATORS, a reader who is not."""
    if subprocess.run(["getent", "group", OPERATORS], stdout=subprocess.DEVNULL).returncode != 0:
        subprocess.run(["groupadd", "--system", OPERATORS], check=True)
    for user in (OPERATOR, READER):
        if subprocess.run(["id", user], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode != 0:
            subprocess.run(["useradd", "--system", "--no-create-home", "--home-dir", "/nonexistent",
                            "--shell", "/usr/sbin/nologin", user], check=True)
    subprocess.run(["usermod", "-aG", OPERATORS, OPERATOR], check=True)


def write_request(folder, name, text, user):
    """Creates requests/<name>.request as that user (its groups as at logon): True when the
    kernel let it."""
    path = os.path.join(folder, name + ".request")
    script = "import sys; open(sys.argv[1], 'x').write(sys.argv[2])"
    done = subprocess.run(["setpriv", "--reuid", user, "--regid", user, "--init-groups",
                           "/usr/bin/python3", "-c", script, path, text],
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    return done.returncode == 0


def wait_answer(folder, name, since, timeout=5):
    path = os.path.join(folder, name + ".answer")

    def probe():
        try:
            with open(path, encoding="utf-8") as f:
                return True, f.read().strip()
        except FileNotFoundError:
            return False, None
    answer = wait_until(f"an answer to {name}", probe, timeout)
    return answer, time.monotonic() - since


def session_id(snap, client):
    return next(s[4] for s in snap.sessions if s[0] == client)


def case_disconnect(folder, server, exe):
    """Disconnect through a request: an operator's ends that client's connection and no other;
    a reader cannot ask, nor can a request owned by another uid; a session gone before the
    request, an id never handed out and a request older than 5 s are answered and not acted on."""
    from smbclients import Client
    ensure_accounts()
    # The requests folder is reached through the snapshot's.
    os.chmod(os.path.join(folder), 0o755)
    first = Client(server.port, server.password, "127.0.0.2")
    second = Client(server.port, server.password, "127.0.0.3")
    first.tree("demo")
    second.tree("demo")
    first_smbd = server.child_of(local_port(first))
    collector = Collector(exe, server.conf, folder, operators=OPERATORS)
    try:
        snap = collector.wait_for("both clients", lambda s: s.clients() == ["127.0.0.2", "127.0.0.3"])
        wait_until("the requests folder", lambda: (os.path.isdir(collector.requests), None), 5)
        os.chmod(os.path.dirname(collector.snapshot), 0o755)
        box = collector.requests

        # A reader: the kernel keeps it out of the folder.
        if write_request(box, "reader", f"disconnect {session_id(snap, '127.0.0.2')}\n", READER):
            raise Failure("a reader-only user could write a request")
        # A request of another uid's, put there for it: refused by its owner, whatever it says.
        forged = os.path.join(box, "forged.request")
        with open(forged, "x") as f:
            f.write(f"disconnect {session_id(snap, '127.0.0.2')}\n")
        os.chown(forged, int(subprocess.check_output(["id", "-u", READER])), -1)
        answer, _ = wait_answer(box, "forged", time.monotonic())
        if answer != "refused":
            raise Failure(f"a request owned by a reader was answered {answer!r}")
        # An id never handed out, and a text that is no request.
        ids = {int(s[4]) for s in snap.sessions}
        never = next(n for n in range(1, 1000) if n not in ids)
        for name, text, expected in (("never", f"disconnect {never}\n", "gone"),
                                     ("garbage", "disconnect 1; reboot\n", "refused")):
            if not write_request(box, name, text, OPERATOR):
                raise Failure("the operator could not write a request")
            answer, _ = wait_answer(box, name, time.monotonic())
            if answer != expected:
                raise Failure(f"request {text!r} was answered {answer!r}, expected {expected!r}")

        # Older than the 5 s the adapter waits: the collector is held while the request ages.
        collector.proc.send_signal(signal.SIGSTOP)
        try:
            write_request(box, "stale", f"disconnect {session_id(snap, '127.0.0.2')}\n", OPERATOR)
            written = os.stat(os.path.join(box, "stale.request")).st_ctime
            wait_until("the request to age past 5 s", lambda: (time.time() - written > 5.5, None), 10)
        finally:
            collector.proc.send_signal(signal.SIGCONT)
        answer, _ = wait_answer(box, "stale", time.monotonic())
        if answer != "stale":
            raise Failure(f"a request older than 5 s was answered {answer!r}")
        if collector.read().clients() != ["127.0.0.2", "127.0.0.3"]:
            raise Failure("a refused, unknown or stale request ended a session")

        # The operator's request: done within 5 s, that client's connection ends, the other stays.
        began = time.monotonic()
        write_request(box, "allowed", f"disconnect {session_id(snap, '127.0.0.2')}\n", OPERATOR)
        answer, took = wait_answer(box, "allowed", began)
        if answer != "done" or took > 5:
            raise Failure(f"the operator's request was answered {answer!r} after {took:.1f} s")
        collector.wait_for("the session to be gone", lambda s: s.clients() == ["127.0.0.3"], 5)
        wait_until("its smbd process to end", lambda: (not os.path.exists(f"/proc/{first_smbd}"), None), 5)
        if not os.path.exists(f"/proc/{server.pid}"):
            raise Failure("the parent smbd ended")

        # A session that went away before its request.
        gone_id = session_id(collector.read(), "127.0.0.3")
        second.leave()
        collector.wait_for("the second client to leave", lambda s: not s.sessions, 5)
        write_request(box, "gone", f"disconnect {gone_id}\n", OPERATOR)
        answer, _ = wait_answer(box, "gone", time.monotonic())
        if answer != "gone":
            raise Failure(f"a request for a session that left was answered {answer!r}")
    finally:
        collector.stop()


CASES = {
    "logon-in-progress": case_logon_in_progress,
    "pid-directory-of-another-server": case_pid_directory_of_another_server,
    "smbd-ends-during-reads": case_smbd_ends_during_reads,
    "changes-seen-within-two-seconds": case_changes_seen_within_two_seconds,
    "disconnect": case_disconnect,
    "open-files-from-the-databases": case_open_files_from_the_databases,
    "smbd-started-again": case_smbd_started_again,
    "unknown-samba-version": case_unknown_samba_version,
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
