"""Black-box acceptance tests of Tallowfen.exe, driven from Linux through Wine and tfprobe.

The cases address the program by the ids and the caption of res/resource.h, which the build
exports to <build>/generated/resource_ids.py: a driver calls use_build(argv) before it imports
anything else from this package."""

import argparse
import os
import sys


def use_build(argv):
    """Puts the export of the build tree named by --build in argv on the import path; returns
    that build tree, or exits with the driver's usage when argv names none."""
    early = argparse.ArgumentParser(add_help=False)
    early.add_argument("--build")
    known, _ = early.parse_known_args(argv)
    if not known.build:
        sys.exit(sys.modules["__main__"].__doc__)
    sys.path.insert(0, os.path.join(os.path.abspath(known.build), "generated"))
    return known.build
