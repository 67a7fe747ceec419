#!/usr/bin/env python3
"""Exports the numbers and texts that resource.h defines, for the Python checks and the scripts.

  export_resource_ids.py <resource.h> <out-dir>

writes <out-dir>/resource_ids.py (NAME = value) and <out-dir>/resource_ids.sh (NAME='value', to
source). Every "#define NAME value" whose value is a number (decimal or hex, optionally in
parentheses and negative) or a plain string literal is exported; a header line that defines
anything else stops the build, so nothing the tests read can go missing quietly.
"""

import os
import re
import sys

DEFINE = re.compile(r"#define\s+(\w+)\s+(.*?)\s*(?://.*)?$")
NUMBER = re.compile(r"\(?\s*(-?\s*(?:0[xX][0-9a-fA-F]+|\d+))\s*\)?")
STRING = re.compile(r'"((?:[^"\\]|\\["\\])*)"')


def read_defines(path):
    names = {}
    for number, line in enumerate(open(path, encoding="ascii"), 1):
        match = DEFINE.match(line.strip())
        if not match:
            continue
        name, value = match.groups()
        if value == "":  # an include guard
            continue
        if found := NUMBER.fullmatch(value):
            names[name] = int(found.group(1).replace(" ", ""), 0)
        elif found := STRING.fullmatch(value):
            names[name] = re.sub(r'\\(["\\])', r"\1", found.group(1))
        else:
            raise SystemExit(f"{path}:{number}: cannot export {name} = {value}")
    return names


def write(path, text):
    # Written only when changed, so what depends on it is not rebuilt for nothing.
    if os.path.exists(path) and open(path, encoding="utf-8").read() == text:
        return
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    names = read_defines(argv[1])
    os.makedirs(argv[2], exist_ok=True)
    header = f"Generated from {os.path.basename(argv[1])} by export_resource_ids.py; do not edit."
    python = [f'"""{header}"""', ""] + [f"{name} = {value!r}" for name, value in names.items()]
    shell = [f"# {header}"]
    for name, value in names.items():
        quoted = str(value).replace("'", "'\\''")
        shell.append(f"{name}='{quoted}'")
    write(os.path.join(argv[2], "resource_ids.py"), "\n".join(python) + "\n")
    write(os.path.join(argv[2], "resource_ids.sh"), "\n".join(shell) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
