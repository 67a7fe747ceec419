#!/usr/bin/env python3
"""Checks the generated art byte-wise and the compiled resource object's catalogue.

  check_resources.py art <art-dir> <ids>      icon, bitmap and sound files as make_art.py writes them
  check_resources.py object <file> <ids>      every resource id, type and language in the compiled
                                              COFF object (or in a linked program, to check what
                                              shipped)

<ids> is the resource_ids.py that the build exports from resource.h.

The program loads everything by number and the system is strict about formats (PlaySound wants the
"WAVE" type, LoadIcon picks images by the group's size and depth entries), so a wrong field here shows
up only as a silently missing icon or sound at run time.
"""

import importlib.util
import struct
import sys


def catalogue(ids):
    """What the program must carry, by the names of resource.h (ids: its exported module)."""
    global R, ICONS, BITMAPS, DIALOGS
    R = ids
    # Images of each icon group in stored order: (size, bits per pixel).
    ICONS = {
        R.IDR_MAINFRAME: ("mainframe.ico", [(128, 32)]),
        R.IDI_ALERT: ("alert.ico", [(128, 32)]),
        R.IDI_NORMAL: ("normal.ico", [(96, 32), (80, 32), (72, 32), (64, 32), (48, 32)]),
        R.IDI_BLANK: ("blank.ico", [(48, 24)]),
        R.IDI_FILES_TAB: ("files_tab.ico", [(32, 24)]),
        R.IDI_SESSIONS_TAB: ("sessions_tab.ico", [(32, 32)]),
        R.IDI_SHARES_TAB: ("shares_tab.ico", [(s, b) for b in (4, 8, 32) for s in (48, 32, 16)]),
        R.IDI_SETTING_BUTTON: ("setting_button.ico", [(s, b) for b in (4, 8) for s in (48, 32, 24, 16)] +
                               [(48, 32), (32, 24), (24, 32), (16, 32)]),
        R.IDI_EXIT_BUTTON: ("exit_button.ico", [(23, 24)]),
    }
    BITMAPS = {R.IDB_BANNER: ("banner.bmp", 634, 82, 24), R.IDB_ABOUT: ("about.bmp", 82, 88, 8)}
    DIALOGS = {R.IDD_ABOUTBOX, R.IDD_TALLOWFEN_DIALOG, R.IDD_SESSION, R.IDD_FILE, R.IDD_SHARE,
               R.IDD_SETTING}


R = ICONS = BITMAPS = DIALOGS = None
WAV_SIZE = 22044

failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
    return cond


def stride(width, bpp):
    return ((width * bpp + 31) // 32) * 4


# ---------------------------------------------------------------------------------------------------
# Art files


def read_ico(path, expected):
    """Returns per image (size, bpp, rows of (r, g, b, visible) ) after checking every header field."""
    data = open(path, "rb").read()
    reserved, kind, count = struct.unpack_from("<HHH", data)
    if not check((reserved, kind, count) == (0, 1, len(expected)), f"{path}: directory header {reserved, kind, count}"):
        return []
    images = []
    end = 6 + 16 * count
    for i, (size, bpp) in enumerate(expected):
        w, h, colours, res, planes, bits, length, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        where = f"{path} image {i}"
        check((w, h) == (size % 256, size % 256), f"{where}: entry size {w}x{h}, want {size}")
        check(colours == (16 if bpp == 4 else 0) and res == 0 and planes == 1 and bits == bpp,
              f"{where}: entry colours/planes/bits {colours, planes, bits}, want {bpp} bpp")
        check(offset == end, f"{where}: offset {offset}, want {end} (images packed in order)")
        hdr = struct.unpack_from("<IiiHHIIiiII", data, offset)
        table = {4: 16, 8: 256}.get(bpp, 0) * 4
        xor, mask = stride(size, bpp) * size, stride(size, 1) * size
        check(hdr[:7] == (40, size, 2 * size, 1, bpp, 0, xor + mask), f"{where}: bitmap header {hdr[:7]}")
        check(length == 40 + table + xor + mask, f"{where}: length {length}, want {40 + table + xor + mask}")
        end = offset + length
        base = offset + 40 + table
        palette = [data[offset + 40 + 4 * k: offset + 43 + 4 * k] for k in range(table // 4)]
        rows = []
        for y in range(size):
            line = data[base + stride(size, bpp) * (size - 1 - y):]
            mline = data[base + xor + stride(size, 1) * (size - 1 - y):]
            row = []
            for x in range(size):
                opaque = not (mline[x // 8] >> (7 - x % 8)) & 1
                if bpp == 32:
                    b, g, r, a = line[4 * x: 4 * x + 4]
                elif bpp == 24:
                    (b, g, r), a = line[3 * x: 3 * x + 3], 255 if opaque else 0
                else:
                    idx = line[x] if bpp == 8 else (line[x // 2] >> (0 if x % 2 else 4)) & 15
                    (b, g, r), a = palette[idx], 255 if opaque else 0
                row.append((r, g, b, a))
            rows.append(row)
        images.append((size, bpp, rows))
    check(end == len(data), f"{path}: {len(data)} bytes, images end at {end}")
    return images


def check_icons(art):
    icons = {rid: read_ico(f"{art}/{name}", imgs) for rid, (name, imgs) in ICONS.items()}
    for rid, images in icons.items():
        for size, bpp, rows in images:
            alphas = {p[3] for row in rows for p in row}
            if rid == R.IDI_BLANK:
                check(alphas == {0}, f"icon {rid} {size}/{bpp}: not every pixel transparent")
                continue
            check(0 in alphas and len(alphas - {0}) > 0, f"icon {rid} {size}/{bpp}: needs both clear and drawn pixels")
            if bpp == 32:
                check(any(0 < a < 255 for a in alphas), f"icon {rid} {size}/{bpp}: no soft alpha edges")

    def screen_hue(images):
        _, _, rows = images[0]
        reds = blues = 0
        for row in rows:
            for r, g, b, a in row:
                if a > 200 and max(r, b) > 120:
                    reds += r > b + 60
                    blues += b > r + 60
        return reds, blues

    # The alert icon is the program icon's silhouette in red.
    alert, program = icons[R.IDI_ALERT], icons[R.IDR_MAINFRAME]
    if alert and program:
        check([[p[3] for p in row] for row in alert[0][2]] == [[p[3] for p in row] for row in program[0][2]],
              f"icon {R.IDI_ALERT} does not have the same outline as icon {R.IDR_MAINFRAME}")
        reds, blues = screen_hue(alert)
        check(reds > 4 * blues, f"icon {R.IDI_ALERT} is not mostly red ({reds} red, {blues} blue pixels)")
        reds, blues = screen_hue(program)
        check(blues > 4 * reds, f"icon {R.IDR_MAINFRAME} is not mostly blue ({reds} red, {blues} blue pixels)")

    # The three tab images must tell apart once shrunk: compare their 32x32 silhouettes.
    tabs = {}
    for rid in (R.IDI_FILES_TAB, R.IDI_SESSIONS_TAB, R.IDI_SHARES_TAB):
        for size, _, rows in icons[rid]:
            if size == 32:
                tabs[rid] = [p[3] >= 128 for row in rows for p in row]
                break
    ids = sorted(tabs)
    for i, a in enumerate(ids):
        for b in ids[i + 1:]:
            differ = sum(x != y for x, y in zip(tabs[a], tabs[b]))
            check(differ > 32 * 32 // 8, f"tab icons {a} and {b} differ in only {differ} pixels")


def check_bitmaps(art):
    for rid, (name, w, h, bpp) in BITMAPS.items():
        data = open(f"{art}/{name}", "rb").read()
        table = 1024 if bpp == 8 else 0
        size = 54 + table + stride(w, bpp) * h
        magic, fsize, r1, r2, offset = struct.unpack_from("<2sIHHI", data)
        check((magic, fsize, r1, r2, offset) == (b"BM", size, 0, 0, 54 + table) and len(data) == size,
              f"bitmap {rid}: file header {(magic, fsize, r1, r2, offset)}, length {len(data)}, want {size}")
        hdr = struct.unpack_from("<IiiHHIIiiII", data, 14)
        check(hdr[:7] == (40, w, h, 1, bpp, 0, stride(w, bpp) * h), f"bitmap {rid}: info header {hdr[:7]}")
        check(hdr[9] in ((256, 0) if bpp == 8 else (0,)), f"bitmap {rid}: colours used {hdr[9]}")
        pixels = data[offset:]
        check(len(set(pixels)) > 8, f"bitmap {rid}: looks empty")


def check_wav(art):
    data = open(f"{art}/alert.wav", "rb").read()
    check(len(data) == WAV_SIZE, f"alert.wav: {len(data)} bytes, want {WAV_SIZE}")
    fields = struct.unpack_from("<4sI4s4sIHHIIHH4sI", data)
    want = (b"RIFF", WAV_SIZE - 8, b"WAVE", b"fmt ", 16, 1, 1, 22000, 22000, 1, 8, b"data", 22000)
    check(fields == want, f"alert.wav: header {fields}, want {want}")
    samples = data[44:]
    check(max(samples) - min(samples) > 64, "alert.wav: too quiet to hear")
    check(abs(samples[-1] - 128) <= 2, "alert.wav: does not end at silence (clicks)")


# ---------------------------------------------------------------------------------------------------
# The compiled object


RT_BITMAP, RT_ICON, RT_DIALOG, RT_STRING, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 2, 3, 5, 6, 14, 16, 24
LANG_EN_US = 1033


def read_rsrc(path):
    """The .rsrc section of a COFF object as {type: {name: {lang: bytes}}}; string names as str."""
    data = open(path, "rb").read()
    coff = struct.unpack_from("<I", data, 0x3C)[0] + 4 if data[:2] == b"MZ" else 0
    _, nsect, _, _, _, opt, _ = struct.unpack_from("<HHIIIHH", data, coff)
    sec, base = None, 0
    for i in range(nsect):
        name, _, base_va, raw_size, raw_ptr = struct.unpack_from("<8sIIII", data, coff + 20 + opt + 40 * i)
        if name.rstrip(b"\0") == b".rsrc":
            sec, base = data[raw_ptr: raw_ptr + raw_size], base_va
    if sec is None:
        return None

    def key(word):
        if word & 0x80000000:
            off = word & 0x7FFFFFFF
            (n,) = struct.unpack_from("<H", sec, off)
            return sec[off + 2: off + 2 + 2 * n].decode("utf-16-le")
        return word

    def walk(off, depth):
        named, numbered = struct.unpack_from("<HH", sec, off + 12)
        out = {}
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", sec, off + 16 + 8 * i)
            if target & 0x80000000:
                out[key(name)] = walk(target & 0x7FFFFFFF, depth + 1)
            else:
                # An address relative to the image; in an object file the section's address is 0.
                rva, size = struct.unpack_from("<II", sec, target)
                out[key(name)] = sec[rva - base: rva - base + size]
        return out
    return walk(0, 0)


def check_object(path):
    tree = read_rsrc(path)
    if not check(tree is not None, f"{path}: no .rsrc section"):
        return
    want = {
        RT_GROUP_ICON: set(ICONS), RT_ICON: set(range(1, 1 + sum(len(v[1]) for v in ICONS.values()))),
        RT_BITMAP: set(BITMAPS), "WAVE": {R.IDR_ALERT_SOUND}, RT_STRING: {R.IDS_ABOUTBOX // 16 + 1},
        RT_DIALOG: DIALOGS, RT_VERSION: {1}, RT_MANIFEST: {1},
    }
    check(set(tree) == set(want), f"resource types {sorted(map(str, tree))}, want {sorted(map(str, want))}")
    for rtype, names in want.items():
        got = tree.get(rtype, {})
        check(set(got) == names, f"type {rtype}: ids {sorted(got)}, want {sorted(names)}")
        for name, langs in got.items():
            check(set(langs) == {LANG_EN_US}, f"type {rtype} id {name}: languages {sorted(langs)}")

    def res(rtype, name):
        return tree.get(rtype, {}).get(name, {}).get(LANG_EN_US, b"")

    for rid, (_, images) in ICONS.items():
        grp = res(RT_GROUP_ICON, rid)
        if not check(len(grp) == 6 + 14 * len(images), f"group icon {rid}: {len(grp)} bytes"):
            continue
        got = [struct.unpack_from("<BBBBHHIH", grp, 6 + 14 * i) for i in range(len(images))]
        check([(g[0] or 256, g[5]) for g in got] == [(s % 256 or 256, b) for s, b in images],
              f"group icon {rid}: images {[(g[0], g[5]) for g in got]}, want {images}")
    for rid, (_, w, h, bpp) in BITMAPS.items():
        dib = res(RT_BITMAP, rid)
        check(struct.unpack_from("<Iii", dib) == (40, w, h) if len(dib) >= 12 else False, f"bitmap {rid}: header")
    wav = res("WAVE", R.IDR_ALERT_SOUND)
    check(len(wav) == WAV_SIZE and wav[:4] == b"RIFF", f"sound {R.IDR_ALERT_SOUND}: {len(wav)} bytes")

    # A string table block holds 16 counted UTF-16 strings: ids 16 * (block - 1) onwards.
    block, pos, text = res(RT_STRING, R.IDS_ABOUTBOX // 16 + 1), 0, None
    for i in range(16):
        if pos + 2 > len(block):
            break
        (n,) = struct.unpack_from("<H", block, pos)
        if i == R.IDS_ABOUTBOX % 16:
            text = block[pos + 2: pos + 2 + 2 * n].decode("utf-16-le")
        pos += 2 + 2 * n
    check(text == "&About Tallowfen...", f"string {R.IDS_ABOUTBOX}: {text!r}")

    for rid in want[RT_DIALOG]:
        dlg = res(RT_DIALOG, rid)
        extended = dlg[:4] == b"\x01\x00\xff\xff"
        check(extended == (rid != R.IDD_SHARE), f"dialog {rid}: extended template {extended}")

    manifest = res(RT_MANIFEST, 1).decode("utf-8", "replace")
    for needle in ('level="requireAdministrator"', 'name="Microsoft.Windows.Common-Controls"',
                   'publicKeyToken="6595b64144ccf1df"', 'name="Tallowfen.exe"'):
        check(needle in manifest, f"manifest lacks {needle}")

    version = res(RT_VERSION, 1)
    fixed = version.find(struct.pack("<I", 0xFEEF04BD))
    if check(fixed >= 0, "version block: no fixed part"):
        f = struct.unpack_from("<13I", version, fixed)
        check(f[2:13] == (0x10000, 1, 0x10000, 1, 0x3F, 0, 4, 1, 0, 0, 0), f"version block: fixed part {f}")
    for text in ("040904B0", "Tallowfen MFC Application", "Tallowfen.EXE", "Tallowfen Application", "Translation"):
        check(text.encode("utf-16-le") in version, f"version block lacks {text}")
    check(struct.pack("<HH", 0x0409, 0x04B0) in version, "version block: translation 0x0409, 0x04B0")


def load_ids(path):
    spec = importlib.util.spec_from_file_location("resource_ids", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def main(argv):
    if len(argv) != 4 or argv[1] not in ("art", "object"):
        sys.stderr.write(__doc__)
        return 2
    catalogue(load_ids(argv[3]))
    if argv[1] == "art":
        check_icons(argv[2])
        check_bitmaps(argv[2])
        check_wav(argv[2])
    else:
        check_object(argv[2])
    for f in failures:
        print("FAIL:", f)
    print(f"{argv[1]}: {'ok' if not failures else str(len(failures)) + ' failure(s)'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
