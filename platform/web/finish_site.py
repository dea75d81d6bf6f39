#!/usr/bin/python3
"""Makes a built site ready to serve: the service worker that keeps the game's
files for offline play (platform/web/sw.js, given the site's files and a
version made from their contents, so that every new build is a new version),
and a brotli and a gzip copy beside each file that compresses (NAME.br,
NAME.gz), which scripts/web serves to a browser that takes them.

usage: finish_site.py SITE_DIR
"""
import gzip
import hashlib
import json
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# What the page needs to load and play; the worker itself is never kept.
KEPT = ("index.html", "lanes.js", "lanes.wasm", "lanes.data", "manifest.webmanifest")
# Pictures are compressed already.
COMPRESSED = (".html", ".js", ".wasm", ".data", ".webmanifest")


def kept_files(site):
    files = [f for f in KEPT if os.path.exists(os.path.join(site, f))]
    missing = sorted(set(KEPT) - set(files))
    if missing:
        sys.exit("finish_site: the site lacks " + ", ".join(missing))
    files += sorted(f for f in os.listdir(site) if f.endswith(".png"))
    return files


def version(site, files):
    h = hashlib.sha256()
    for f in files:
        h.update(f.encode() + b"\0")
        with open(os.path.join(site, f), "rb") as fh:
            h.update(hashlib.sha256(fh.read()).digest())
    return h.hexdigest()[:16]


def write_worker(site, files):
    with open(os.path.join(HERE, "sw.js"), encoding="utf-8") as f:
        text = f.read()
    for marker in ("'@VERSION@'", "@FILES@"):
        if marker not in text:
            sys.exit("finish_site: sw.js lacks " + marker)
    text = text.replace("'@VERSION@'", json.dumps(version(site, files)))
    text = text.replace("@FILES@", json.dumps(files))
    with open(os.path.join(site, "sw.js"), "w", encoding="utf-8") as f:
        f.write(text)


def compress(site):
    brotli = shutil.which("brotli")
    if not brotli:
        sys.exit("finish_site: no brotli (scripts/setup installs Debian's)")
    for name in sorted(os.listdir(site)):
        path = os.path.join(site, name)
        if name.endswith((".br", ".gz")):
            # A copy whose file is gone (or no longer compressed) goes too.
            if not os.path.exists(path[:-3]) or not path[:-3].endswith(COMPRESSED):
                os.remove(path)
            continue
        if not name.endswith(COMPRESSED):
            continue
        with open(path, "rb") as f:
            data = f.read()
        # No time stamp or name inside: the same file compresses the same.
        with open(path + ".gz", "wb") as f:
            f.write(gzip.compress(data, compresslevel=9, mtime=0))
        subprocess.run([brotli, "--force", "--quality=11", "--output=" + path + ".br", path],
                       check=True)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    site = sys.argv[1]
    write_worker(site, kept_files(site))
    compress(site)


if __name__ == "__main__":
    main()
