#!/usr/bin/python3
"""The private Samba server's script, run as root against a folder prepared by an unprivileged
user: nothing the user places there makes root write, delete or signal anything, what root's
smbd reads is root's alone, and the demo user's password is made anew for each start.

    server_script_test.py [--script scripts/samba-server.sh]

Exit code 0 passed, 1 failed, 77 skipped (not root)."""

import argparse
import os
import pwd
import shutil
import socket
import stat
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, os.path.join(SOURCE, "samba", "demo"))

SCRIPT = os.path.join(SOURCE, "scripts", "samba-server.sh")
TESTER = "tallowfen-tester"
PUBLIC_PASSWORD = "tallowfen-demo"
SKIPPED = 77


def free_port():
    for port in range(44700, 44800):
        with socket.socket() as s:
            if s.connect_ex(("127.0.0.1", port)) != 0:
                return port
    raise RuntimeError("no free port from 44700 to 44799")


def as_tester(*command):
    """Runs a command as the unprivileged user; returns its exit code."""
    user = pwd.getpwnam(TESTER)
    return subprocess.run(["setpriv", f"--reuid={user.pw_uid}", f"--regid={user.pw_gid}",
                           "--clear-groups", *command],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode


def smbd_config(pid):
    """The configuration a running smbd was started with (its -s argument)."""
    with open(f"/proc/{pid}/cmdline", "rb") as f:
        args = f.read().split(b"\0")
    return os.fsdecode(args[args.index(b"-s") + 1])


def processes_with_config(config):
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if smbd_config(entry) == config:
                    found.append(int(entry))
            except (OSError, ValueError, IndexError):
                pass
    return found


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().split(") ")[1][0] != "Z"
    except OSError:
        return False


def wait_for(what, condition, seconds=10):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f"still not {what} after {seconds} s")
        time.sleep(0.05)


class ServerScriptTest(unittest.TestCase):
    def setUp(self):
        self.place = tempfile.mkdtemp(prefix="tallowfen-script-test.")
        os.chmod(self.place, 0o755)
        # The caller's folder, the user's own (as a build tree is).
        self.dir = os.path.join(self.place, "server")
        os.mkdir(self.dir)
        user = pwd.getpwnam(TESTER)
        os.chown(self.dir, user.pw_uid, user.pw_gid)
        # Root's things the user must not reach through the script.
        self.victims = tempfile.mkdtemp(prefix="tallowfen-script-victims.")
        self.victim_file = os.path.join(self.victims, "root-file")
        with open(self.victim_file, "w") as f:
            f.write("root's own\n")
        self.victim_folder = os.path.join(self.victims, "root-folder")
        os.mkdir(self.victim_folder)
        with open(os.path.join(self.victim_folder, "kept"), "w") as f:
            f.write("kept\n")
        self.bystanders = []
        self.started = False

    def tearDown(self):
        if self.started:
            self.script("stop")
        private = self.script("private").stdout.strip()
        self.assertTrue(private.startswith("/run/tallowfen-samba/"), private)
        shutil.rmtree(private)
        for process in self.bystanders:
            process.kill()
            process.wait()
        shutil.rmtree(self.place, ignore_errors=True)
        shutil.rmtree(self.victims, ignore_errors=True)

    def script(self, *args, check=True):
        done = subprocess.run([SCRIPT, args[0], self.dir, *args[1:]], stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=60)
        if check:
            self.assertEqual(0, done.returncode, f"samba-server.sh {args[0]}: {done.stderr}")
        return done

    def start(self):
        self.port = free_port()
        done = self.script("start", str(self.port))
        self.started = True
        self.smbd = self.running_smbd()
        self.private = os.path.dirname(smbd_config(self.smbd))
        return done

    def running_smbd(self):
        """The smbd that listens on the test's port (its process id)."""
        out = subprocess.run(["ss", "-Hltnp", f"sport = :{self.port}"], stdout=subprocess.PIPE,
                             text=True, check=True).stdout
        self.assertIn("smbd", out)
        return int(out.split("pid=")[1].split(",")[0])

    def bystander(self):
        """A process of the user's in a session of its own (its process group is its pid)."""
        user = pwd.getpwnam(TESTER)
        process = subprocess.Popen(["setpriv", f"--reuid={user.pw_uid}", f"--regid={user.pw_gid}",
                                    "--clear-groups", "sleep", "600"], start_new_session=True)
        self.bystanders.append(process)
        return process.pid

    def user_writes(self, relative, text):
        path = os.path.join(self.dir, relative)
        self.assertEqual(0, as_tester("sh", "-c", 'mkdir -p "$(dirname "$1")" && rm -f "$1" && printf "%s\\n" "$2" >"$1"',
                                      "-", path, text))

    def user_links(self, relative, target):
        path = os.path.join(self.dir, relative)
        self.assertEqual(0, as_tester("sh", "-c", 'mkdir -p "$(dirname "$1")" && ln -s "$2" "$1"',
                                      "-", path, target))

    def assert_victims_untouched(self):
        with open(self.victim_file) as f:
            self.assertEqual("root's own\n", f.read())
        self.assertTrue(os.path.isfile(os.path.join(self.victim_folder, "kept")))

    def test_links_in_the_callers_folder_lead_no_write_of_root_s(self):
        for relative in ("share/demo/report.txt", "share/archive/2025.txt", "smb.conf",
                         "share-root", "smbd.pid", "state/smbd.out"):
            self.user_links(relative, self.victim_file)
        self.port = free_port()
        self.started = True
        self.script("start", str(self.port), check=False)
        self.assert_victims_untouched()
        self.script("stop")
        self.start()
        # The share's files are in a fresh folder of root's, for this start only.
        with open(os.path.join(self.private, "share-root")) as f:
            shares = f.read().strip()
        info = os.lstat(shares)
        self.assertTrue(stat.S_ISDIR(info.st_mode))
        self.assertEqual((0, 0o755), (info.st_uid, stat.S_IMODE(info.st_mode)))
        self.script("stop")
        self.assertFalse(os.path.lexists(shares), "stop leaves the share folder")
        self.start()
        with open(os.path.join(self.private, "share-root")) as f:
            self.assertNotEqual(shares, f.read().strip(), "the share folder's name is not new")

    def test_stop_deletes_no_folder_a_user_names(self):
        # A folder of the user's whose name has the form of a share folder, and a way out of it.
        through = tempfile.mktemp(prefix="tallowfen-samba-", dir="/var/tmp")
        self.assertEqual(0, as_tester("mkdir", through))
        self.addCleanup(os.rmdir, through)
        named = through + "/../../.." + self.victim_folder
        self.user_writes("share-root", named)
        self.script("stop")
        self.assert_victims_untouched()
        self.start()
        self.user_writes("share-root", named)
        self.script("stop")
        self.started = False
        self.assert_victims_untouched()

    def test_stop_signals_no_process_but_this_servers_smbd(self):
        # A pid file of the user's naming the user's process.
        self.user_writes("smbd.pid", str(self.bystander()))
        self.script("stop")
        self.assertTrue(all(alive(p.pid) for p in self.bystanders), "stop signalled a bystander")
        # A pid file of its own that outlived its smbd (a reboot, a crash) and now names another
        # process.
        self.start()
        self.script("stop")
        other = self.bystander()
        with open(os.path.join(self.private, "smbd.pid"), "w") as f:
            f.write(f"{other}\n")
        self.script("stop")
        self.assertTrue(alive(other), "stop signalled the process of a stale pid file")
        # Its own smbd ends, with the process it forked for a connected client.
        from smbclients import Client, demo_password
        self.start()
        config = smbd_config(self.smbd)
        client = Client(self.port, demo_password(self.private), "127.0.0.2")
        client.tree("demo")
        self.assertGreater(len(processes_with_config(config)), 1)
        self.script("stop")
        self.started = False
        wait_for("ended", lambda: not [p for p in processes_with_config(config) if alive(p)], 5)
        self.assertTrue(all(alive(p.pid) for p in self.bystanders), "stop signalled a bystander")

    def test_only_root_can_change_what_root_s_smbd_reads(self):
        self.start()
        config = smbd_config(self.smbd)
        folder = os.path.dirname(config)
        self.assertEqual((0, 0o711), (os.lstat(folder).st_uid, stat.S_IMODE(os.lstat(folder).st_mode)))
        self.assertNotEqual(0, as_tester("ls", folder), "another user lists the private folder")
        path = config
        while path != "/":
            info = os.lstat(path)
            self.assertFalse(stat.S_ISLNK(info.st_mode), path)
            self.assertEqual(0, info.st_uid, f"{path} is not root's")
            self.assertFalse(info.st_mode & (stat.S_IWGRP | stat.S_IWOTH) and not info.st_mode & stat.S_ISVTX,
                             f"{path} is writable by others")
            path = os.path.dirname(path)
        self.assertNotEqual(0, as_tester("sh", "-c", 'printf "root preexec = id\\n" >>"$1"', "-", config))
        # The demo user can write in the writable share, and only there.
        with open(os.path.join(folder, "share-root")) as f:
            shares = f.read().strip()
        demo_user = ["setpriv", "--reuid=tallowfen-demo", "--regid=tallowfen-demo", "--clear-groups"]
        for path, writable in ((os.path.join(shares, "demo"), True), (shares, False), (folder, False)):
            code = subprocess.run([*demo_user, "test", "-w", path]).returncode
            self.assertEqual(writable, code == 0, f"{path} writable by the demo user")

    def test_opens_of_one_file_by_several_clients_are_all_kept(self):
        # Each smbd child, running as the client's user, must reach the others' entries in the
        # lock directory; one that cannot takes their opens for stale and drops them.
        from smbclients import Client, demo_password
        self.start()
        password = demo_password(self.private)
        clients = [Client(self.port, password, f"127.0.0.{n}") for n in (2, 3, 4)]
        try:
            for client in clients:
                client.open("demo", "report.txt")
            out = subprocess.run(["smbstatus", "-s", os.path.join(self.private, "smb.conf"), "-L", "-n"],
                                 stdout=subprocess.PIPE, text=True, check=True).stdout
            self.assertEqual(3, sum(" report.txt " in line for line in out.splitlines()), out)
        finally:
            for client in clients:
                client.leave()

    def test_the_demo_password_is_new_for_each_start_and_root_s_alone(self):
        from impacket.smbconnection import SessionError
        from smbclients import Client
        self.start()
        with self.assertRaises(SessionError, msg="the public password logs on"):
            Client(self.port, PUBLIC_PASSWORD, "127.0.0.2")
        password_file = os.path.join(self.private, "password")
        info = os.lstat(password_file)
        self.assertEqual((0, 0o600), (info.st_uid, stat.S_IMODE(info.st_mode)))
        self.assertNotEqual(0, as_tester("cat", password_file))
        with open(password_file) as f:
            first = f.read().strip()
        Client(self.port, first, "127.0.0.2").leave()
        self.script("stop")
        self.start()
        with open(password_file) as f:
            second = f.read().strip()
        self.assertNotEqual(first, second)
        self.assertGreaterEqual(len(second), 16)
        with self.assertRaises(SessionError, msg="the last start's password logs on"):
            Client(self.port, first, "127.0.0.2")


def main():
    global SCRIPT
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--script", default=SCRIPT)
    args, rest = parser.parse_known_args()
    SCRIPT = os.path.abspath(args.script)
    if os.geteuid() != 0:
        print("SKIP samba.server_script: needs root (smbd and a user of its own)")
        return SKIPPED
    try:
        pwd.getpwnam(TESTER)
    except KeyError:
        subprocess.run(["useradd", "--system", "--no-create-home", "--home-dir", "/nonexistent",
                        "--shell", "/usr/sbin/nologin", TESTER], check=True)
    result = unittest.main(argv=[sys.argv[0], "-v", *rest], exit=False).result
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
