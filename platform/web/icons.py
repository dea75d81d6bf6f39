#!/usr/bin/python3
"""The page's icons, drawn here: three lanes running to the horizon under a
night sky, a coin over the middle one. PNG files in the sizes a phone asks
for when the page is installed, and a maskable one whose picture keeps to
the middle four fifths (the part every launcher's mask shows).

usage: icons.py SITE_DIR
writes icon-192.png, icon-512.png, icon-maskable-512.png, apple-touch-icon.png
(180) and favicon.png (32).
"""
import math
import os
import struct
import sys
import zlib

SKY_TOP = (16, 24, 32)
SKY_LOW = (44, 62, 110)
GROUND = (58, 52, 50)
RAIL = (236, 232, 222)
GOLD = (242, 182, 50)
GOLD_EDGE = (196, 130, 24)


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def draw(size, content):
    """RGBA rows of one icon; `content` is the share of the side the picture
    keeps to (1 for a plain icon, 0.8 for a maskable one)."""
    rows = []
    s = float(size)
    inset = (1 - content) / 2
    # The picture's own square inside the icon, in icon pixels.
    x0, span = inset * s, content * s
    horizon = x0 + span * 0.42
    coin_x, coin_y, coin_r = x0 + span * 0.5, x0 + span * 0.30, span * 0.15
    # Rounded corners only on a plain icon: a launcher masks the other.
    radius = s * 0.18 if content == 1 else 0
    for yi in range(size):
        row = bytearray()
        y = yi + 0.5
        for xi in range(size):
            x = xi + 0.5
            if y < horizon:
                c = mix(SKY_TOP, SKY_LOW, max(0.0, (y - x0 * 0.5)) / max(1.0, horizon))
            else:
                c = GROUND
                # Four rails from one point on the horizon, the lanes between them.
                depth = (y - horizon) / (s - horizon)
                for k in (-1.5, -0.5, 0.5, 1.5):
                    rail = x0 + span * 0.5 + k * depth * span * 0.36
                    if abs(x - rail) < max(0.6, span * 0.012 + depth * span * 0.012):
                        c = RAIL
                # Sleepers across the lanes, closer together towards the horizon.
                if depth > 0.02 and abs(x - (x0 + span * 0.5)) < depth * span * 0.56:
                    phase = math.log(depth) * 4.0
                    if phase - math.floor(phase) < 0.18:
                        c = mix(c, (110, 84, 66), 0.7)
            d = math.hypot(x - coin_x, y - coin_y)
            if d < coin_r:
                c = GOLD if d < coin_r * 0.82 else GOLD_EDGE
                if d < coin_r * 0.5 and abs(x - coin_x) < coin_r * 0.12:
                    c = GOLD_EDGE
            a = 255
            if radius:
                cx = min(max(x, radius), s - radius)
                cy = min(max(y, radius), s - radius)
                if math.hypot(x - cx, y - cy) > radius:
                    a = 0
            row += bytes((*c, a))
        rows.append(bytes(row))
    return rows


def png(rows, size):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\0" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    site = sys.argv[1]
    for name, size, content in (("icon-192.png", 192, 1), ("icon-512.png", 512, 1),
                                ("icon-maskable-512.png", 512, 0.8),
                                ("apple-touch-icon.png", 180, 1), ("favicon.png", 32, 1)):
        with open(os.path.join(site, name), "wb") as f:
            f.write(png(draw(size, content), size))


if __name__ == "__main__":
    main()
