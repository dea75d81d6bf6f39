#!/usr/bin/python3
"""Serves a built site on a local port, each file in the smallest form the
browser takes: the brotli or gzip copy made by finish_site.py (NAME.br,
NAME.gz), with its Content-Encoding, or the file itself.

usage: serve.py SITE_DIR [--port N] [--bind ADDRESS]
Prints "serving http://ADDRESS:PORT/" once it listens (port 0: any free one).
"""
import argparse
import http.server
import os
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".png": "image/png",
    ".json": "application/json",
    ".sim": "text/plain; charset=utf-8",
}
# The encodings offered, best first, and the copies that hold them.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


def accepted(header):
    """The codings an Accept-Encoding header takes (q > 0), by name."""
    taken = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        q = 1.0
        for p in params.split(";"):
            key, _, value = p.strip().partition("=")
            if key == "q":
                try:
                    q = float(value)
                except ValueError:
                    q = 0.0
        if name and q > 0:
            taken.add(name.strip().lower())
    return taken


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"  # every answer has its length: connections stay open
    site = "."

    def do_GET(self):
        self.send(body=True)

    def do_HEAD(self):
        self.send(body=False)

    def send(self, body):
        rel = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        if rel.endswith("/"):
            rel += "index.html"
        root = os.path.realpath(self.site)
        path = os.path.realpath(os.path.join(root, rel.lstrip("/")))
        if not path.startswith(root + os.sep) or not os.path.isfile(path):
            self.send_error(404, "not found")
            return
        ext = os.path.splitext(path)[1]
        served, coding = path, None
        taken = accepted(self.headers.get("Accept-Encoding"))
        compressible = any(os.path.isfile(path + suffix) for _, suffix in ENCODINGS)
        for name, suffix in ENCODINGS:
            if name in taken and os.path.isfile(path + suffix):
                served, coding = path + suffix, name
                break
        with open(served, "rb") as f:
            data = f.read()
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(ext, "application/octet-stream"))
        self.send_header("Content-Length", str(len(data)))
        if coding:
            self.send_header("Content-Encoding", coding)
        if compressible:
            self.send_header("Vary", "Accept-Encoding")
        # Always asked again: the service worker keeps what plays offline.
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()
        if body:
            self.wfile.write(data)

    def log_message(self, fmt, *args):
        pass


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("site")
    ap.add_argument("--port", type=int, default=8080)
    ap.add_argument("--bind", default="127.0.0.1")
    a = ap.parse_args()
    if not os.path.isfile(os.path.join(a.site, "index.html")):
        sys.exit("serve: no index.html in " + a.site)
    Handler.site = a.site
    server = http.server.ThreadingHTTPServer((a.bind, a.port), Handler)
    host, port = server.server_address[:2]
    print(f"serving http://{host}:{port}/ (Ctrl-C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
