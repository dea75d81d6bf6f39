#!/usr/bin/python3
"""The page's text font: the machine's CJK font cut down to the characters the
game can show, so the download stays small.

The characters come from the game's own texts: every string literal in game/
and scene/, and all of printable ASCII (scores, counters, names). A text added
to the game is picked up by the next build; a character the font cannot draw
fails the build, naming it.

usage: font_subset.py SOURCE_ROOT OUT.ttf [--font FILE[:INDEX]]
"""
import argparse
import os
import re
import subprocess
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

TEXT_DIRS = ("game", "scene")
LITERAL = re.compile(r'(?:u8|u|U|L)?"((?:[^"\\\n]|\\.)*)"')
ESCAPES = {"n": "\n", "t": "\t", "\\": "\\", '"': '"', "'": "'", "0": "\0", "r": "\r"}


def unescape(body):
    out, i = [], 0
    while i < len(body):
        c = body[i]
        if c != "\\" or i + 1 == len(body):
            out.append(c)
            i += 1
            continue
        n = body[i + 1]
        if n in "uU":
            width = 4 if n == "u" else 8
            out.append(chr(int(body[i + 2:i + 2 + width], 16)))
            i += 2 + width
        elif n == "x":
            m = re.match(r"[0-9a-fA-F]+", body[i + 2:])
            i += 2 + len(m.group(0))  # a byte of UTF-8: the text around it says which character
        else:
            out.append(ESCAPES.get(n, n))
            i += 2
    return "".join(out)


def game_characters(root):
    chars = {chr(c) for c in range(0x20, 0x7F)}
    for folder in TEXT_DIRS:
        for base, _, files in os.walk(os.path.join(root, folder)):
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                with open(os.path.join(base, name), encoding="utf-8") as f:
                    for m in LITERAL.finditer(f.read()):
                        chars.update(unescape(m.group(1)))
    # Layout characters are not drawn.
    return sorted(c for c in chars if c >= " " and c != "\x7f")


def machine_font():
    # The font the desktop game finds: one that covers the game's Chinese.
    out = subprocess.run(
        ["fc-match", "-f", "%{file}:%{index}", ":lang=zh-cn:weight=bold"],
        check=True, capture_output=True, text=True).stdout.strip()
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("root")
    ap.add_argument("out")
    ap.add_argument("--font", help="FILE[:INDEX] (default: fontconfig's CJK match)")
    args = ap.parse_args()
    spec = args.font or machine_font()
    path, _, index = spec.rpartition(":") if re.search(r":\d+$", spec) else (spec, "", "0")
    chars = game_characters(args.root)

    font = TTFont(path, fontNumber=int(index or 0), lazy=False)
    cmap = font.getBestCmap()
    missing = [c for c in chars if ord(c) not in cmap]
    if missing:
        listed = " ".join(f"U+{ord(c):04X}({c})" for c in missing)
        sys.exit(f"font_subset: {path} has no glyph for {len(missing)} character(s) the game "
                 f"shows: {listed}")

    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.hinting = False
    options.drop_tables += ["BDF", "FFTM"]  # bitmap strikes and a timestamp: never drawn
    sub = subset.Subsetter(options)
    sub.populate(unicodes=[ord(c) for c in chars])
    sub.subset(font)
    tmp = args.out + ".tmp"
    font.save(tmp)

    # Read back what was written: every character must still be drawable.
    kept = TTFont(tmp).getBestCmap()
    lost = [c for c in chars if ord(c) not in kept]
    if lost:
        os.remove(tmp)
        sys.exit("font_subset: the subset lost " + " ".join(f"U+{ord(c):04X}" for c in lost))
    os.replace(tmp, args.out)
    with open(args.out + ".chars", "w", encoding="utf-8") as f:
        f.write("".join(chars))
    print(f"font_subset: {len(chars)} characters, {os.path.getsize(args.out)} bytes")


if __name__ == "__main__":
    main()
