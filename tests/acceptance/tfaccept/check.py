"""Assertions that say what was expected and what was found, and waits with deadlines."""

import time


class CaseFailure(Exception):
    """A check of a case failed; the message names the check, the expected and the actual."""


def _show(value):
    if isinstance(value, (bytes, bytearray)):
        return repr(bytes(value))
    return repr(value)


def equal(what, expected, actual):
    if expected != actual:
        raise CaseFailure(f"{what}:\n  expected {_show(expected)}\n  actual   {_show(actual)}")


def true(what, condition, detail=""):
    if not condition:
        raise CaseFailure(f"{what}" + (f":\n  {detail}" if detail else ""))


def fullmatch(what, pattern, actual):
    """pattern is a compiled regex (str or bytes) that must match the whole of actual."""
    match = pattern.fullmatch(actual)
    if not match:
        raise CaseFailure(f"{what}: does not have the expected form\n"
                          f"  expected (regex) {pattern.pattern!r}\n  actual {_show(actual)}")
    return match


def near(what, expected, actual, tolerance):
    if abs(expected - actual) > tolerance:
        raise CaseFailure(f"{what}: expected {expected} within {tolerance}, actual {actual}")


def wait_until(what, probe, timeout, interval=0.2):
    """Calls probe() until it returns (True, value); returns value. On timeout the failure shows
    the last value the probe saw, which is usually what the program did instead."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        done, last = probe()
        if done:
            return last
        if time.monotonic() >= deadline:
            raise CaseFailure(f"timed out after {timeout} s waiting for {what}\n"
                              f"  last seen {_show(last)}")
        time.sleep(interval)


def holds(what, probe, duration, interval=0.2):
    """Calls probe() for duration seconds; each call must return (True, value). For what must
    stay so (a window that stays hidden), which no single observation shows."""
    deadline = time.monotonic() + duration
    while True:
        ok, last = probe()
        if not ok:
            raise CaseFailure(f"{what} did not hold\n  seen {_show(last)}")
        if time.monotonic() >= deadline:
            return last
        time.sleep(interval)
