#!/usr/bin/python3
"""The run command, run as a user would: what it refuses before building, one run per checkout,
Ctrl+C at its slow stages with nothing left behind, --system against a server that is not
running, and its live view in a real headless browser.

    run_command_test.py --collector <tallowfen-collector of the native build>

It runs scripts/run.sh in a copy of the checkout in which cmake and Wine are stand-ins that take
as long as a test asks (and ignore SIGINT and SIGTERM, as a busy build or Wine's set-up may), and
the collector is the build's own. Exit code 0 passed, 1 failed, 77 skipped (not root)."""

import argparse
import json
import os
import pwd
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", ".."))
TESTER = "tallowfen-tester"
SKIPPED = 77
COLLECTOR = None

# A stand-in for cmake and for wine/wineserver: records each call and, when the test asks for
# that call to take long, ignores the signals a user's Ctrl+C or a polite stop sends.
STAND_IN = """#!/bin/bash
echo "$(basename "$0") $*" >>"$TALLOWFEN_TEST_CALLS"
case "$(basename "$0") $*" in
  $TALLOWFEN_TEST_SLOW_CALL) trap '' INT TERM; sleep 600 ;;
esac
exit 0
"""


def wait_for(what, condition, seconds):
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"still not {what} after {seconds} s")
        time.sleep(0.05)


def marked_processes(mark):
    """Processes that carry the test's mark in their environment (all that run.sh started)."""
    found = []
    needle = f"TALLOWFEN_TEST_MARK={mark}".encode()
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            with open(f"/proc/{entry}/environ", "rb") as f:
                if needle in f.read().split(b"\0"):
                    with open(f"/proc/{entry}/stat") as s:
                        if s.read().split(") ")[1][0] != "Z":
                            found.append(int(entry))
        except OSError:
            pass
    return found


class Run:
    """scripts/run.sh started in a session of its own, as from a terminal."""

    def __init__(self, case, args, user=None, slow_call="none"):
        self.case = case
        self.output = open(os.path.join(case.place, f"output-{uuid.uuid4().hex[:6]}.txt"), "w+")
        env = dict(os.environ, PATH=f"{case.stubs}:/usr/sbin:/usr/bin:/sbin:/bin",
                   TALLOWFEN_TEST_MARK=case.mark, TALLOWFEN_TEST_CALLS=case.calls,
                   TALLOWFEN_TEST_SLOW_CALL=slow_call, TALLOWFEN_FORCE_XVFB="1")
        env.pop("DISPLAY", None)
        command = [os.path.join(case.checkout, "scripts", "run.sh"), *args]
        if user:
            command = ["setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups", *command]
        self.began = time.monotonic()
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=self.output,
                                        stderr=subprocess.STDOUT, env=env, start_new_session=True)

    def text(self):
        self.output.seek(0)
        return self.output.read()

    def wait_for_text(self, text, seconds=20):
        wait_for(f"saying {text!r} (it said {self.text()!r})",
                 lambda: text in self.text() or self.process.poll() is not None, seconds)
        self.case.assertIn(text, self.text())

    def finish(self, seconds):
        """Waits for the end; returns the exit code and the seconds taken since the call."""
        began = time.monotonic()
        try:
            code = self.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise AssertionError(f"run.sh still runs {seconds} s later; it said {self.text()!r}")
        return code, time.monotonic() - began

    def ctrl_c(self):
        """What a terminal does on Ctrl+C: SIGINT to the foreground process group."""
        os.killpg(self.process.pid, signal.SIGINT)
        return self.finish(10)


class RunCommandTest(unittest.TestCase):
    def setUp(self):
        self.place = tempfile.mkdtemp(prefix="tallowfen-run-test.")
        os.chmod(self.place, 0o755)
        self.mark = uuid.uuid4().hex
        self.checkout = os.path.join(self.place, "checkout")
        shutil.copytree(os.path.join(SOURCE, "scripts"), os.path.join(self.checkout, "scripts"))
        os.makedirs(os.path.join(self.checkout, "build", "native", "bin"))
        os.symlink(COLLECTOR, os.path.join(self.checkout, "build", "native", "bin", "tallowfen-collector"))
        self.stubs = os.path.join(self.place, "stubs")
        os.mkdir(self.stubs)
        for name in ("cmake", "wine", "wineserver"):
            path = os.path.join(self.stubs, name)
            with open(path, "w") as f:
                f.write(STAND_IN)
            os.chmod(path, 0o755)
        self.calls = os.path.join(self.place, "calls.txt")
        open(self.calls, "w").close()
        os.chmod(self.calls, 0o666)
        self.runs = []

    def tearDown(self):
        for run in self.runs:
            if run.process.poll() is None:
                os.killpg(run.process.pid, signal.SIGKILL)
                run.process.wait()
            run.output.close()
        for pid in marked_processes(self.mark):
            os.kill(pid, signal.SIGKILL)
        shutil.rmtree(self.place, ignore_errors=True)

    def run_sh(self, *args, **kwargs):
        run = Run(self, list(args), **kwargs)
        self.runs.append(run)
        return run

    def calls_made(self):
        with open(self.calls) as f:
            return f.read().splitlines()

    def test_options_are_checked_before_anything_runs(self):
        cases = [
            (["--help"], 0, "usage: scripts/run.sh"),
            (["--bogus"], 2, "unknown option --bogus"),
            (["--plain", "--system"], 2, "--plain and --system cannot be combined"),
            (["--smb-conf", "/etc/samba/smb.conf"], 2, "--smb-conf goes with --system"),
            (["--system", "--smb-conf"], 2, "--smb-conf needs a file"),
            (["--system", "--smb-conf", "/nonexistent/smb.conf"], 1, "no Samba configuration /nonexistent/smb.conf"),
        ]
        for args, expected_code, said in cases:
            with self.subTest(args=args):
                run = self.run_sh(*args)
                code, _ = run.finish(5)
                self.assertEqual(expected_code, code, run.text())
                self.assertIn(said, run.text())
        self.assertEqual([], self.calls_made(), "something ran before the options were checked")

    def test_modes_that_need_root_say_so_to_a_user_before_building(self):
        for args in ([], ["--system"]):
            with self.subTest(args=args):
                run = self.run_sh(*args, user=TESTER)
                code, seconds = run.finish(5)
                self.assertEqual(1, code, run.text())
                self.assertIn("needs root", run.text())
                self.assertIn("scripts/run.sh --plain", run.text())
        self.assertEqual([], self.calls_made(), "it built before saying what the mode needs")

    def test_a_second_run_refuses_at_once_and_ctrl_c_ends_the_first_during_its_build(self):
        first = self.run_sh("--plain", slow_call="cmake --build*")
        first.wait_for_text("Building")
        wait_for("building", lambda: any(c.startswith("cmake --build") for c in self.calls_made()), 20)
        second = self.run_sh("--plain")
        code, seconds = second.finish(5)
        self.assertEqual(1, code, second.text())
        self.assertIn("another scripts/run.sh is running in this checkout", second.text())
        self.assertLess(seconds, 3)
        self.assertIsNone(first.process.poll(), "the second run ended the first")
        self.assertEqual(1, sum(c.startswith("cmake --build") for c in self.calls_made()),
                         "the second run built")
        code, seconds = first.ctrl_c()
        self.assertEqual(130, code, first.text())
        self.assertLess(seconds, 5)
        self.assertEqual([], marked_processes(self.mark), "processes left after Ctrl+C")

    def test_ctrl_c_during_wines_first_set_up_ends_everything(self):
        run = self.run_sh("--plain", slow_call="wine wineboot -i")
        run.wait_for_text("Preparing Wine for its first run")
        wait_for("preparing Wine", lambda: "wine wineboot -i" in self.calls_made(), 20)
        displays = [pid for pid in marked_processes(self.mark)
                    if os.path.basename(os.readlink(f"/proc/{pid}/exe")) == "Xvfb"]
        self.assertTrue(displays, "no private display")
        # Its socket is open to every local user: only a client holding its cookie may draw on
        # it or read it.
        with open(f"/proc/{displays[0]}/cmdline", "rb") as f:
            display = f.read().split(b"\0")[1].decode()
        stranger = subprocess.run(["import", "-window", "root", "png:-"],
                                  env={"PATH": os.environ["PATH"], "DISPLAY": display,
                                       "HOME": self.place},
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE, timeout=30)
        self.assertNotEqual(0, stranger.returncode, "a client without the cookie read the display")
        code, seconds = run.ctrl_c()
        self.assertEqual(130, code, run.text())
        self.assertLess(seconds, 5)
        self.assertEqual([], marked_processes(self.mark), "processes left after Ctrl+C")
        prefix = os.path.join(self.checkout, "build", "windows", "wineprefix")
        self.assertFalse(os.path.lexists(prefix), "the half-made prefix is left for the next run")

    def test_system_mode_without_a_running_smbd_ends_with_the_collectors_reason(self):
        # A configuration of a server that is not running: its pid directory holds no smbd.pid.
        server = os.path.join(self.place, "server")
        os.makedirs(os.path.join(server, "pid"))
        config = os.path.join(server, "smb.conf")
        with open(config, "w") as f:
            f.write(f"[global]\n  pid directory = {server}/pid\n  lock directory = {server}\n"
                    f"  state directory = {server}\n  cache directory = {server}\n"
                    f"  private dir = {server}\n")
        run = self.run_sh("--system", "--smb-conf", config)
        private = subprocess.run([os.path.join(self.checkout, "scripts", "samba-server.sh"), "private",
                                  os.path.join(self.checkout, "build", "samba-system")],
                                 stdout=subprocess.PIPE, text=True, check=True).stdout.strip()
        self.addCleanup(shutil.rmtree, private, True)
        code, seconds = run.finish(20)
        self.assertEqual(1, code, run.text())
        self.assertIn("wrote no snapshot", run.text())
        self.assertIn("smbd is not running", run.text())
        self.assertLess(seconds, 16)
        self.assertNotIn("Preparing Wine", run.text())
        self.assertEqual([], marked_processes(self.mark), "processes left after the refusal")


class LiveViewTest(unittest.TestCase):
    """The live view of a private display, seen in headless Chromium through noVNC."""

    COLOUR = (31, 138, 76)

    def setUp(self):
        self.place = tempfile.mkdtemp(prefix="tallowfen-view-test.")
        self.processes = []

    def tearDown(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGTERM)
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait()
        shutil.rmtree(self.place, ignore_errors=True)

    def start(self, command, **kwargs):
        process = subprocess.Popen(command, start_new_session=True, **kwargs)
        self.processes.append(process)
        return process

    def private_display(self):
        for n in range(150, 200):
            if os.path.exists(f"/tmp/.X{n}-lock"):
                continue
            self.start(["Xvfb", f":{n}", "-screen", "0", "800x600x24", "-nolisten", "tcp"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wait_for("the display", lambda: os.path.exists(f"/tmp/.X11-unix/X{n}"), 5)
            return f":{n}"
        raise AssertionError("no free display")

    def test_the_window_shows_in_a_browser(self):
        display = self.private_display()
        env = dict(os.environ, DISPLAY=display)
        image = os.path.join(self.place, "window.png")
        subprocess.run(["convert", "-size", "800x600", "xc:rgb(%d,%d,%d)" % self.COLOUR, image], check=True)
        subprocess.run(["display", "-window", "root", image], env=env)
        # The view as run.sh starts it; it stays until its standard input closes.
        view = self.start(["bash", "-c", 'source "$1" && tallowfen_live_view_start "$2" || exit 1; '
                           'echo "$tallowfen_live_view_url $tallowfen_vnc_port"; read -r; tallowfen_live_view_stop',
                           "-", os.path.join(SOURCE, "scripts", "live-view.sh"), self.place],
                          env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        url, vnc_port = view.stdout.readline().split()
        for port in (vnc_port, url.split(":")[2].split("/")[0]):
            listening = subprocess.run(["ss", "-Hltn", f"sport = :{port}"], stdout=subprocess.PIPE,
                                       text=True, check=True).stdout.split()
            addresses = [word.rsplit(":", 1)[0] for word in listening if word.endswith(f":{port}")]
            self.assertTrue(addresses, f"nothing listens on {port}")
            self.assertTrue(all(a in ("127.0.0.1", "[::1]") for a in addresses), addresses)

        browser = Browser(self, self.place)
        page = browser.open(url)
        centre = """(() => { const c = document.querySelector('#noVNC_container canvas');
            if (!c || !c.width) return null;
            return Array.from(c.getContext('2d').getImageData(c.width / 2, c.height / 2, 1, 1).data.slice(0, 3)); })()"""
        wait_for("the display's pixels in the page",
                 lambda: browser.evaluate(page, centre) == list(self.COLOUR), 20)
        view.stdin.close()
        self.assertEqual(0, view.wait(timeout=10))


class Browser:
    """Headless Chromium, driven over its debugging pipe."""

    def __init__(self, case, place):
        to_browser, self.commands = os.pipe()
        self.answers, from_browser = os.pipe()

        def descriptors():
            os.dup2(to_browser, 3)
            os.dup2(from_browser, 4)

        process = case.start(["chromium", "--headless", "--no-sandbox", "--disable-gpu",
                              "--remote-debugging-pipe", f"--user-data-dir={place}/browser",
                              "--window-size=1000,800", "about:blank"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             pass_fds=(3, 4), preexec_fn=descriptors)
        os.close(to_browser)
        os.close(from_browser)
        case.addCleanup(os.close, self.commands)
        case.addCleanup(os.close, self.answers)
        self.process = process
        self.pending = b""
        self.count = 0

    def call(self, method, session=None, **params):
        self.count += 1
        message = {"id": self.count, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        os.write(self.commands, json.dumps(message).encode() + b"\0")
        while True:
            while b"\0" not in self.pending:
                chunk = os.read(self.answers, 65536)
                if not chunk:
                    raise AssertionError("the browser ended")
                self.pending += chunk
            raw, self.pending = self.pending.split(b"\0", 1)
            answer = json.loads(raw)
            if answer.get("id") == self.count:
                if "error" in answer:
                    raise AssertionError(f"{method}: {answer['error']}")
                return answer["result"]

    def open(self, url):
        target = self.call("Target.createTarget", url=url)["targetId"]
        return self.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]

    def evaluate(self, session, expression):
        return self.call("Runtime.evaluate", session, expression=expression,
                         returnByValue=True)["result"].get("value")


def main():
    global COLLECTOR
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--collector", required=True)
    args, rest = parser.parse_known_args()
    COLLECTOR = os.path.abspath(args.collector)
    if os.geteuid() != 0:
        print("SKIP run_command: needs root (the demo's modes, and a user of its own)")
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
