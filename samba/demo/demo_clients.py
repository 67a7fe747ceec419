#!/usr/bin/python3
"""The demo's clients: three machines (127.0.0.2 to .4, all on loopback) that log on to the
private server, open, lock and close files and leave again, over about a minute and a half,
and then start over, until they are stopped. Each step is told on standard output.

    demo_clients.py PORT PRIVATE_FOLDER     (the private server's folder, holding its password)"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from smbclients import Client, demo_password  # noqa: E402


def say(text):
    print(f"demo: {text}", flush=True)


def one_round(port, password):
    clients, handles = {}, {}

    def logon(name):
        say(f"{name} logs on")
        clients[name] = Client(port, password, name)

    def open_file(name, share, path, write=False):
        say(f"{name} opens {share}\\{path} for {'writing' if write else 'reading'}")
        handles[(name, path)] = clients[name].open(share, path, write)

    def lock(name, path, offset, length):
        say(f"{name} locks bytes {offset} to {offset + length - 1} of {path}")
        clients[name].lock(handles[(name, path)], offset, length)

    def close(name, path):
        say(f"{name} closes {path}")
        clients[name].close(handles.pop((name, path)))

    def leave(name):
        say(f"{name} logs off")
        clients.pop(name).leave()

    steps = [
        (0, lambda: logon("127.0.0.2")),
        (1, lambda: open_file("127.0.0.2", "demo", "report.txt", write=True)),
        (3, lambda: lock("127.0.0.2", "report.txt", 0, 100)),
        (8, lambda: logon("127.0.0.3")),
        (9, lambda: open_file("127.0.0.3", "demo", "plan.txt")),
        (12, lambda: open_file("127.0.0.3", "demo", "Berichte/\u00dcbersicht \u03a9.txt", write=True)),
        (18, lambda: logon("127.0.0.4")),
        (19, lambda: open_file("127.0.0.4", "archive", "2025.txt")),
        (26, lambda: lock("127.0.0.3", "Berichte/\u00dcbersicht \u03a9.txt", 10, 10)),
        (36, lambda: close("127.0.0.2", "report.txt")),
        (46, lambda: leave("127.0.0.4")),
        (58, lambda: leave("127.0.0.2")),
        (72, lambda: close("127.0.0.3", "plan.txt")),
        (80, lambda: leave("127.0.0.3")),
    ]
    began = time.monotonic()
    try:
        for at, step in steps:
            time.sleep(max(0.0, began + at - time.monotonic()))
            step()
    finally:
        for client in clients.values():
            try:
                client.leave()
            except Exception:
                pass


def main():
    port = int(sys.argv[1])
    password = demo_password(sys.argv[2])
    while True:
        one_round(port, password)
        say("all clients have left; the next round starts in 15 s")
        time.sleep(15)


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        pass
