#!/usr/bin/python3
"""The collector's cost on a private Samba server with a few busy clients: CPU time per minute
of the collector itself and of the smbstatus runs it waits for. Prints figures; run as root.

    collector_cost.py <tallowfen-collector> [seconds]"""

import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(SOURCE, "samba", "demo"))


def cpu_seconds(pid):
    """(own, waited-for children) CPU seconds of a live process, from /proc/<pid>/stat."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    utime, stime, cutime, cstime = (int(fields[i]) for i in (11, 12, 13, 14))
    return (utime + stime) / ticks, (cutime + cstime) / ticks


def main():
    collector = os.path.abspath(sys.argv[1])
    duration = float(sys.argv[2]) if len(sys.argv) > 2 else 30
    if os.geteuid() != 0:
        print("collector cost: skipped (needs root for smbd and smbstatus)")
        return 0
    from smbclients import Client, demo_password

    script = os.path.join(SOURCE, "scripts", "samba-server.sh")
    folder = tempfile.mkdtemp(prefix="tallowfen-bench-")
    port = 44700
    # The server's configuration, password and the snapshot are in a folder of root's.
    private = subprocess.run([script, "start", folder, str(port)], check=True,
                             stdout=subprocess.PIPE, text=True).stdout.strip()
    password = demo_password(private)
    clients, proc = [], None
    try:
        for n in range(2, 7):
            client = Client(port, password, f"127.0.0.{n}")
            client.open("demo", "report.txt", write=True)
            client.open("demo", "plan.txt")
            clients.append(client)
        proc = subprocess.Popen([collector, "--smb-conf", os.path.join(private, "smb.conf"),
                                 "--snapshot", os.path.join(private, "snapshot", "snapshot")],
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        time.sleep(2)  # past the first reading of the configuration
        own0, children0 = cpu_seconds(proc.pid)
        began = time.monotonic()
        time.sleep(duration)
        own1, children1 = cpu_seconds(proc.pid)
        elapsed = time.monotonic() - began
        scale = 60 / elapsed
        own, children = (own1 - own0) * scale, (children1 - children0) * scale
        print(f"collector, 5 sessions with 10 open files, one read a second, over {elapsed:.0f} s:")
        print(f"  CPU time per minute: {own + children:.2f} s "
              f"(collector {own:.2f} s, smbstatus {children:.2f} s), "
              f"{(own + children) / 60 * 100:.1f} % of one core")
    finally:
        if proc:
            proc.terminate()
            proc.wait()
        for client in clients:
            client.leave()
        subprocess.run([script, "stop", folder], check=False)
        subprocess.run(["rm", "-rf", folder, private], check=False)
    return 0


if __name__ == "__main__":
    sys.exit(main())
