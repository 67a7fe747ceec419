#!/usr/bin/env python3
"""Draws Tallowfen's icons, bitmaps and alert sound into the directory given as the only argument.

The art is generated rather than kept as binary files so that every image can be reviewed as code and
rebuilt identically. Standard library only: shapes are coverage functions in unit coordinates, sampled
on a sub-pixel grid and composited in premultiplied RGBA; the encoders then write ICO, BMP and WAV.
"""

import math
import os
import struct
import sys

# ---------------------------------------------------------------------------------------------------
# Rasteriser


class Canvas:
    """A w x h premultiplied RGBA image; shapes are given in unit coordinates (0..1 on both axes)."""

    def __init__(self, w, h, ss=4):
        self.w, self.h, self.ss = w, h, ss
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]

    def _cover(self, shape):
        (x0, y0, x1, y1), inside = shape
        w, h, ss = self.w, self.h, self.ss
        px0, px1 = max(0, int(math.floor(x0 * w))), min(w, int(math.ceil(x1 * w)))
        py0, py1 = max(0, int(math.floor(y0 * h))), min(h, int(math.ceil(y1 * h)))
        offs = [(i + 0.5) / ss for i in range(ss)]
        n = float(ss * ss)
        for py in range(py0, py1):
            for px in range(px0, px1):
                hits = 0
                for oy in offs:
                    v = (py + oy) / h
                    for ox in offs:
                        if inside((px + ox) / w, v):
                            hits += 1
                if hits:
                    yield px, py, hits / n

    def fill(self, shape, colour):
        """Paints shape over the canvas; colour is (r, g, b[, a]) in 0..255, or a function of (u, v)."""
        for px, py, cov in self._cover(shape):
            c = colour((px + 0.5) / self.w, (py + 0.5) / self.h) if callable(colour) else colour
            a = (c[3] / 255.0 if len(c) > 3 else 1.0) * cov
            p = self.px[py * self.w + px]
            k = 1.0 - a
            p[0] = c[0] * a + p[0] * k
            p[1] = c[1] * a + p[1] * k
            p[2] = c[2] * a + p[2] * k
            p[3] = 255.0 * a + p[3] * k

    def erase(self, shape):
        for px, py, cov in self._cover(shape):
            p = self.px[py * self.w + px]
            for i in range(4):
                p[i] *= 1.0 - cov

    def rgba(self):
        """Rows top-down of straight (non-premultiplied) (r, g, b, a) byte tuples."""
        out = []
        for p in self.px:
            a = p[3]
            if a <= 0.0:
                out.append((0, 0, 0, 0))
                continue
            out.append(tuple(min(255, int(round(v * 255.0 / a))) for v in p[:3]) + (min(255, int(round(a))),))
        return out


def rect(x0, y0, x1, y1):
    return (x0, y0, x1, y1), lambda x, y: x0 <= x < x1 and y0 <= y < y1


def rrect(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x < x1 and y0 <= y < y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return (x0, y0, x1, y1), inside


def circle(cx, cy, r):
    return (cx - r, cy - r, cx + r, cy + r), lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ellipse(cx, cy, rx, ry):
    return (cx - rx, cy - ry, cx + rx, cy + ry), lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def ring(cx, cy, r_out, r_in):
    return ((cx - r_out, cy - r_out, cx + r_out, cy + r_out),
            lambda x, y: r_in * r_in <= (x - cx) ** 2 + (y - cy) ** 2 <= r_out * r_out)


def polygon(points):
    xs, ys = [p[0] for p in points], [p[1] for p in points]

    def inside(x, y):
        hit = False
        j = len(points) - 1
        for i, (xi, yi) in enumerate(points):
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return (min(xs), min(ys), max(xs), max(ys)), inside


def segment(ax, ay, bx, by, thickness):
    """A stroke from a to b with round caps."""
    r = thickness / 2.0
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / ll))
        return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= r * r
    return (min(ax, bx) - r, min(ay, by) - r, max(ax, bx) + r, max(ay, by) + r), inside


def intersection(a, b):
    (ax0, ay0, ax1, ay1), fa = a
    (bx0, by0, bx1, by1), fb = b
    return (max(ax0, bx0), max(ay0, by0), min(ax1, bx1), min(ay1, by1)), lambda x, y: fa(x, y) and fb(x, y)


def gear(cx, cy, r_body, r_tooth, r_hole, teeth, duty=0.5):
    def inside(x, y):
        d2 = (x - cx) ** 2 + (y - cy) ** 2
        if d2 < r_hole * r_hole or d2 > r_tooth * r_tooth:
            return False
        if d2 <= r_body * r_body:
            return True
        phase = (math.atan2(y - cy, x - cx) / (2 * math.pi) * teeth + 0.25) % 1.0
        return phase < duty
    return (cx - r_tooth, cy - r_tooth, cx + r_tooth, cy + r_tooth), inside


def mix(c0, c1, t):
    t = max(0.0, min(1.0, t))
    return tuple(a + (b - a) * t for a, b in zip(c0, c1))


def vgradient(top, bottom, y0, y1):
    return lambda u, v: mix(top, bottom, (v - y0) / (y1 - y0))


# ---------------------------------------------------------------------------------------------------
# Motifs: each draws itself on a canvas of any size


DARK = (43, 47, 58)
WHITE = (255, 255, 255)
BLUE = ((92, 170, 240), (24, 92, 176), (18, 60, 120))    # screen top, screen bottom, iris
RED = ((246, 110, 100), (190, 30, 30), (120, 16, 16))


def draw_watch_monitor(c, palette):
    """A monitor whose screen shows an open eye: the machine, watched."""
    top, bottom, iris = palette
    c.fill(rrect(0.04, 0.08, 0.96, 0.74, 0.08), DARK)
    c.fill(rect(0.11, 0.15, 0.89, 0.67), vgradient(top, bottom, 0.15, 0.67))
    c.fill(polygon([(0.41, 0.73), (0.59, 0.73), (0.64, 0.86), (0.36, 0.86)]), DARK)
    c.fill(rrect(0.22, 0.84, 0.78, 0.94, 0.04), DARK)
    # The eye's outline is where two circles overlap.
    ex, ey, hw, hh = 0.5, 0.41, 0.31, 0.17
    r = (hw * hw + hh * hh) / (2 * hh)
    d = r - hh
    c.fill(intersection(circle(ex, ey + d, r + 0.03), circle(ex, ey - d, r + 0.03)), DARK)
    c.fill(intersection(circle(ex, ey + d, r), circle(ex, ey - d, r)), WHITE)
    c.fill(circle(ex, ey, 0.12), iris)
    c.fill(circle(ex, ey, 0.055), (12, 12, 16))
    c.fill(circle(ex - 0.04, ey - 0.04, 0.025), WHITE)


def draw_sessions(c):
    """Two people, one behind the other: users connected to this machine."""
    people = ((0.66, 0.25, 0.13, 0.23, 0.80, (70, 110, 190), (130, 165, 225)),
              (0.38, 0.37, 0.15, 0.27, 1.0, (30, 130, 80), (90, 190, 130)))
    for cx, hy, hr, sw, bottom, body, head in people:
        shoulders = hy + hr + 0.06
        c.fill(intersection(ellipse(cx, bottom, sw + 0.04, bottom - shoulders + 0.04), rect(0, 0, 1, bottom)), DARK)
        c.fill(intersection(ellipse(cx, bottom, sw, bottom - shoulders), rect(0, 0, 1, bottom - 0.04)), body)
        c.fill(circle(cx, hy, hr + 0.04), DARK)
        c.fill(circle(cx, hy, hr), head)


def draw_files(c):
    """A written page with a folded corner: a file opened from a share."""
    c.fill(polygon([(0.14, 0.02), (0.64, 0.02), (0.88, 0.26), (0.88, 0.98), (0.14, 0.98)]), DARK)
    c.fill(polygon([(0.20, 0.08), (0.61, 0.08), (0.82, 0.29), (0.82, 0.92), (0.20, 0.92)]), WHITE)
    c.fill(polygon([(0.60, 0.06), (0.60, 0.30), (0.84, 0.30)]), DARK)
    c.fill(polygon([(0.64, 0.12), (0.64, 0.26), (0.78, 0.26)]), (200, 205, 215))
    for y in (0.42, 0.57, 0.72):
        c.fill(rect(0.29, y, 0.73, y + 0.08), (40, 100, 170))


def draw_shares(c):
    """A folder on a network cable: a share offered by this machine."""
    c.fill(rrect(0.04, 0.10, 0.46, 0.34, 0.05), (130, 90, 10))
    c.fill(rrect(0.04, 0.18, 0.96, 0.70, 0.05), (130, 90, 10))
    c.fill(rrect(0.08, 0.14, 0.42, 0.30, 0.03), (236, 176, 40))
    c.fill(rrect(0.08, 0.22, 0.92, 0.66, 0.03), (236, 176, 40))
    c.fill(rect(0.08, 0.32, 0.92, 0.66), (252, 214, 90))
    blue = (28, 52, 150)
    c.fill(rect(0.42, 0.69, 0.58, 0.84), blue)
    c.fill(rect(0.04, 0.81, 0.96, 0.97), blue)


def draw_setting(c):
    """A gear."""
    c.fill(gear(0.5, 0.5, 0.33, 0.48, 0.10, 6), (40, 44, 52))
    c.fill(gear(0.5, 0.5, 0.27, 0.42, 0.15, 6, duty=0.38), (150, 162, 180))
    c.fill(ring(0.5, 0.5, 0.21, 0.15), (110, 122, 140))


def draw_exit(c):
    """A red disc with a white cross."""
    c.fill(circle(0.5, 0.5, 0.49), (110, 14, 14))
    c.fill(circle(0.5, 0.5, 0.42), vgradient((236, 80, 70), (176, 24, 24), 0.1, 0.9))
    c.fill(segment(0.33, 0.33, 0.67, 0.67, 0.13), WHITE)
    c.fill(segment(0.67, 0.33, 0.33, 0.67, 0.13), WHITE)


def render(draw, w, h=None):
    c = Canvas(w, h or w, ss=4 if w <= 48 else 3)
    draw(c)
    return c.rgba()


# ---------------------------------------------------------------------------------------------------
# Palettes for the indexed images


VGA16 = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
         (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
         (255, 0, 255), (0, 255, 255), (255, 255, 255)]

# A 6x6x6 colour cube followed by a 40-step grey ramp: 256 entries.
CUBE256 = [(r * 51, g * 51, b * 51) for r in range(6) for g in range(6) for b in range(6)] + \
          [(int(round(i * 255 / 41)),) * 3 for i in range(1, 41)]


def nearest(palette, rgb, cache):
    idx = cache.get(rgb)
    if idx is None:
        idx = min(range(len(palette)),
                  key=lambda i: sum((a - b) ** 2 for a, b in zip(palette[i], rgb)))
        cache[rgb] = idx
    return idx


# ---------------------------------------------------------------------------------------------------
# Encoders


def row_stride(width, bpp):
    return ((width * bpp + 31) // 32) * 4


def pack_pixels(rows, width, bpp, palette):
    """Bottom-up DIB rows of (r, g, b, a) pixels at 4, 8, 24 or 32 bits per pixel."""
    stride = row_stride(width, bpp)
    cache = {}
    out = bytearray()
    for row in reversed(rows):
        line = bytearray()
        if bpp == 32:
            for r, g, b, a in row:
                line += bytes((b, g, r, a))
        elif bpp == 24:
            for r, g, b, _ in row:
                line += bytes((b, g, r))
        elif bpp == 8:
            line += bytes(nearest(palette, p[:3], cache) for p in row)
        elif bpp == 4:
            idx = [nearest(palette, p[:3], cache) for p in row] + [0]
            line += bytes((idx[i] << 4) | idx[i + 1] for i in range(0, width, 2))
        out += line + bytes(stride - len(line))
    return bytes(out)


def pack_mask(rows, width):
    """The AND mask: a set bit is a transparent pixel."""
    stride = row_stride(width, 1)
    out = bytearray()
    for row in reversed(rows):
        line = bytearray(stride)
        for x, p in enumerate(row):
            if p[3] < 128:
                line[x // 8] |= 0x80 >> (x % 8)
        out += line
    return bytes(out)


def palette_bytes(palette):
    return b"".join(bytes((b, g, r, 0)) for r, g, b in palette)


def icon_image(pixels, size, bpp):
    """One image of an icon file: header, colour table, XOR bitmap and AND mask."""
    rows = [pixels[y * size:(y + 1) * size] for y in range(size)]
    if bpp < 32:
        # Masked images have no partial transparency: what the mask lets through is fully opaque.
        rows = [[p if p[3] >= 128 else (0, 0, 0, 0) for p in row] for row in rows]
    palette = {4: VGA16, 8: CUBE256}.get(bpp, [])
    xor = pack_pixels(rows, size, bpp, palette)
    mask = pack_mask(rows, size)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, bpp, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return header + palette_bytes(palette) + xor + mask


def write_ico(path, images):
    """images: list of (pixels, size, bpp) in stored order."""
    blobs = [icon_image(p, s, b) for p, s, b in images]
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for (_, size, bpp), blob in zip(images, blobs):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 16 if bpp == 4 else 0, 0, 1, bpp, len(blob), offset)
        offset += len(blob)
    for blob in blobs:
        out += blob
    write_file(path, bytes(out))


def write_bmp(path, pixels, width, height, bpp, palette=()):
    rows = [pixels[y * width:(y + 1) * width] for y in range(height)]
    data = pack_pixels(rows, width, bpp, palette)
    table = palette_bytes(palette)
    offset = 14 + 40 + len(table)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bpp, 0, len(data), 2835, 2835, len(palette), 0)
    write_file(path, struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset) + info + table + data)


def write_wav(path, samples, rate):
    data = bytes(samples)
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(data), b"WAVE", b"fmt ", 16, 1, 1, rate, rate, 1, 8,
                         b"data", len(data))
    write_file(path, header + data)


def write_file(path, data):
    with open(path, "wb") as f:
        f.write(data)


# ---------------------------------------------------------------------------------------------------
# The pixel font of the banner: 5 x 7 cells


GLYPHS = {
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "a": [".....", ".....", ".###.", "....#", ".####", "#...#", ".####"],
    "l": [".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "o": [".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."],
    "w": [".....", ".....", "#...#", "#...#", "#.#.#", "#.#.#", ".#.#."],
    "f": ["..##.", ".#..#", ".#...", "###..", ".#...", ".#...", ".#..."],
    "e": [".....", ".....", ".###.", "#...#", "#####", "#....", ".###."],
    "n": [".....", ".....", "#.##.", "##..#", "#...#", "#...#", "#...#"],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "C": [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "F": ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    "G": [".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"],
    "H": ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "I": [".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "K": ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "N": ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "W": ["#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"],
    "Y": ["#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."],
    " ": ["....."] * 7,
}


def draw_text(pixels, width, text, x, y, scale, rgb):
    """Stamps text onto opaque pixels (row-major list of (r, g, b, a)) in blocks of scale x scale."""
    assert x >= 0 and x + text_width(text, scale) <= width and y >= 0 and (y + 7 * scale) * width <= len(pixels)
    for ch in text:
        for gy, line in enumerate(GLYPHS[ch]):
            for gx, cell in enumerate(line):
                if cell != "#":
                    continue
                for yy in range(y + gy * scale, y + (gy + 1) * scale):
                    for xx in range(x + gx * scale, x + (gx + 1) * scale):
                        pixels[yy * width + xx] = rgb + (255,)
        x += 6 * scale


def text_width(text, scale):
    return len(text) * 6 * scale - scale


def composite(dst, dst_w, src, src_w, x, y):
    """Lays straight-alpha src over opaque dst at (x, y)."""
    for i, (r, g, b, a) in enumerate(src):
        if a == 0:
            continue
        j = (y + i // src_w) * dst_w + x + i % src_w
        t = a / 255.0
        dr, dg, db, _ = dst[j]
        dst[j] = (int(round(dr + (r - dr) * t)), int(round(dg + (g - dg) * t)), int(round(db + (b - db) * t)), 255)


def banner():
    w, h = 634, 82
    left, right = (10, 36, 66), (26, 104, 132)
    px = []
    for y in range(h):
        for x in range(w):
            r, g, b = mix(left, right, x / (w - 1))
            k = 1.0 - 0.25 * abs(y - h / 2) / (h / 2)
            px.append((int(r * k), int(g * k), int(b * k), 255))
    composite(px, w, render(lambda c: draw_watch_monitor(c, BLUE), 66), 66, 12, 8)
    title, tag = "Tallowfen", "WATCHING YOUR NETWORK SHARES"
    draw_text(px, w, title, 99, 11, 7, (4, 14, 26))
    draw_text(px, w, title, 96, 8, 7, (242, 246, 250))
    draw_text(px, w, tag, 98, 64, 2, (160, 212, 232))
    return px, w, h


def about_picture():
    w, h = 82, 88
    px = [(240, 240, 240, 255)] * (w * h)
    composite(px, w, render(lambda c: draw_watch_monitor(c, BLUE), 70), 70, 6, 2)
    draw_text(px, w, "TALLOWFEN", (w - text_width("TALLOWFEN", 1)) // 2, 76, 1, (24, 60, 120))
    return px, w, h


# ---------------------------------------------------------------------------------------------------
# The alert sound


def chime(rate=22000, length=22000):
    """Two bell-like notes, high then low, fading to silence by the last sample."""
    notes = ((988.0, 0.0, 0.55), (784.0, 0.30, 1.0))
    out = []
    for n in range(length):
        t = n / rate
        v = 0.0
        for freq, start, end in notes:
            if start <= t < end:
                dt = t - start
                env = min(1.0, dt / 0.006) * math.exp(-dt * 5.0) * (1.0 - dt / (end - start))
                v += env * (math.sin(2 * math.pi * freq * dt) + 0.3 * math.sin(4 * math.pi * freq * dt))
        out.append(max(0, min(255, 128 + int(round(v * 72)))))
    return out


# ---------------------------------------------------------------------------------------------------


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: make_art.py <output-dir>\n")
        return 2
    out = argv[1]
    os.makedirs(out, exist_ok=True)

    def p(name):
        return os.path.join(out, name)

    normal = lambda c: draw_watch_monitor(c, BLUE)  # noqa: E731
    alert = lambda c: draw_watch_monitor(c, RED)  # noqa: E731

    write_ico(p("mainframe.ico"), [(render(normal, 128), 128, 32)])
    write_ico(p("alert.ico"), [(render(alert, 128), 128, 32)])
    write_ico(p("normal.ico"), [(render(normal, s), s, 32) for s in (96, 80, 72, 64, 48)])
    write_ico(p("blank.ico"), [([(0, 0, 0, 0)] * (48 * 48), 48, 24)])
    write_ico(p("files_tab.ico"), [(render(draw_files, 32), 32, 24)])
    write_ico(p("sessions_tab.ico"), [(render(draw_sessions, 32), 32, 32)])
    write_ico(p("shares_tab.ico"),
              [(render(draw_shares, s), s, bpp) for bpp in (4, 8, 32) for s in (48, 32, 16)])
    setting = {s: render(draw_setting, s) for s in (48, 32, 24, 16)}
    write_ico(p("setting_button.ico"),
              [(setting[s], s, bpp) for bpp in (4, 8) for s in (48, 32, 24, 16)] +
              [(setting[48], 48, 32), (setting[32], 32, 24), (setting[24], 24, 32), (setting[16], 16, 32)])
    write_ico(p("exit_button.ico"), [(render(draw_exit, 23), 23, 24)])

    px, w, h = banner()
    write_bmp(p("banner.bmp"), px, w, h, 24)
    px, w, h = about_picture()
    write_bmp(p("about.bmp"), px, w, h, 8, CUBE256)

    write_wav(p("alert.wav"), chime(), 22000)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
