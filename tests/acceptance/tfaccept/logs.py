"""The two event logs, byte for byte: a run appends one block of banner, event lines, footer."""

import re
import time

TIMESTAMP = rb"[A-Z][a-z]{2} \d\d \d\d:\d\d:\d\d \d{4}"
STARS = b"*" * 63

SESSION_LOG = "Tallowfen_Session.log"
SHARED_FILE_LOG = "Tallowfen_SharedFile.log"

_TEXTS = {
    SESSION_LOG: (b"Session logging started", b"Session logging is stopped"),
    SHARED_FILE_LOG: (b"Shared file access logging started",
                      b"Shared file access logging is stopped"),
}

# Event lines by kind: (format with the user and the other name, trailing blank before CR LF).
_EVENTS = {
    "connected": b"User %s is connected from host %s",
    "disconnected": b"User %s is disconnected from host %s ",
    "started": b"User %s has started accessing shared file %s",
    "stopped": b"User %s has stopped accessing shared file %s ",
}


def eight_bit(name):
    """A name as the program writes it: every character up to U+00FF as the byte of its value."""
    return name.encode("latin-1")


def block(log, events=()):
    """Regex source of one run's block; each timestamp is a group, in the order of the file.
    events: (kind, user, other name) per event line, in order."""
    started, stopped = _TEXTS[log]
    ts = b"(" + TIMESTAMP + b")"
    out = b"\r\n" + re.escape(STARS) + b"\r\n\r\n" + ts + b" : " + re.escape(started) + b"\r\n\r\n"
    for kind, user, other in events:
        line = _EVENTS[kind] % (eight_bit(user), eight_bit(other))
        out += ts + b" : " + re.escape(line) + b"\r\n"
    out += b"\r\n" + ts + b" : " + re.escape(stopped) + b"\r\n"
    return out


def file_pattern(*blocks, before=b""):
    """The whole file: what was there before this run (exact bytes), then the blocks."""
    return re.compile(re.escape(before) + b"".join(blocks), re.DOTALL)


def seconds(timestamp):
    """Local time of a timestamp text (bytes or str) as seconds since the epoch."""
    if isinstance(timestamp, bytes):
        timestamp = timestamp.decode("ascii")
    return time.mktime(time.strptime(timestamp, "%b %d %H:%M:%S %Y"))


# A block of an earlier run, to stand for an existing log.
def earlier_block(log):
    started, stopped = _TEXTS[log]
    return (b"\r\n" + STARS + b"\r\n\r\nJan 01 10:00:00 2021 : " + started + b"\r\n\r\n"
            b"\r\nJan 01 10:00:05 2021 : " + stopped + b"\r\n")
