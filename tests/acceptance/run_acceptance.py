#!/usr/bin/env python3
"""Runs one black-box acceptance case of Tallowfen.exe under Wine.

    run_acceptance.py --build <build dir> --case <name> [--include-pending] [--timeout s]

Needs the environment of the project's test command: DISPLAY (Xvfb), WINEPREFIX (booted),
WINEARCH, WINEDEBUG, WINEDLLOVERRIDES. Exit code 0 passed, 1 failed, 77 skipped (a case for a
part of the program that is not there yet)."""

import argparse
import os
import signal
import sys
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import tfaccept  # noqa: E402

tfaccept.use_build(sys.argv[1:])

from tfaccept.cases import CASES, PENDING  # noqa: E402
from tfaccept.check import CaseFailure  # noqa: E402
from tfaccept.fixture import Fixture  # noqa: E402

SKIPPED = 77


def on_alarm(_signum, _frame):
    raise CaseFailure("the case ran out of time")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--case", required=True, choices=sorted(CASES))
    parser.add_argument("--include-pending", action="store_true",
                        default=os.environ.get("TALLOWFEN_ACCEPT_PENDING") == "1")
    parser.add_argument("--timeout", type=int, default=150)
    args = parser.parse_args()
    name = f"acceptance.{args.case}"

    if args.case in PENDING and not args.include_pending:
        print(f"SKIP {name}: waits for parts of the program not there yet "
              "(--include-pending or TALLOWFEN_ACCEPT_PENDING=1 runs it)")
        return SKIPPED

    signal.signal(signal.SIGALRM, on_alarm)
    signal.alarm(args.timeout)
    fixture = None
    try:
        fixture = Fixture(args.build, args.case)
        CASES[args.case](fixture)
    except CaseFailure as failure:
        print(f"FAIL {name}\n{failure}")
        if fixture:
            print(fixture.describe())
            print(f"  screenshot: {fixture.screenshot('failure')}")
        return 1
    except Exception:  # a fault of the driver itself; still end the program below
        print(f"FAIL {name}: the driver broke\n{traceback.format_exc()}")
        return 1
    finally:
        signal.alarm(0)
        if fixture:
            fixture.close()
    print(f"PASS {name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
