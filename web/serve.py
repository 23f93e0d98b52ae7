#!/usr/bin/env python3
"""Serves a browser build as a web host should, with Debian's python3 alone: the code,
the page and the index compressed (the build's .gz files beside them, sent with
Content-Encoding: gzip to a browser that accepts it), every file typed (the game's code
as application/wasm, which the browser compiles as it streams in), revalidated on each
visit (Cache-Control: no-cache; Last-Modified answered 304) and bound to 127.0.0.1.

    serve.py BUILD_WEB_DIR [PORT]       (PORT: 8080)
"""
import functools
import http.server
import os
import sys

TYPES = {".wasm": "application/wasm", ".js": "text/javascript", ".json": "application/json",
         ".webmanifest": "application/manifest+json", ".webp": "image/webp", ".mp3": "audio/mpeg",
         ".plist": "application/xml", ".script": "text/plain"}


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"  # kept-alive connections: a slow line pays its round trips once
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    def send_head(self):
        # The compressed twin answers for the file, typed as the file.
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        packed = path + ".gz"
        if "gzip" in self.headers.get("Accept-Encoding", "") and os.path.isfile(packed) and os.path.isfile(path):
            self.compressed_type = self.guess_type(path)
            self.path = self.path.split("?", 1)[0].split("#", 1)[0]
            self.path = (self.path + "index.html" if self.path.endswith("/") else self.path) + ".gz"
        else:
            self.compressed_type = None
        return super().send_head()

    def guess_type(self, path):
        if getattr(self, "compressed_type", None):
            return self.compressed_type
        return super().guess_type(path)

    def end_headers(self):
        if getattr(self, "compressed_type", None):
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()


def main(directory, port=8080):
    handler = functools.partial(Handler, directory=directory)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", int(port)), handler)
    print(f"Twin Day in the browser: http://127.0.0.1:{port}/   (Ctrl+C stops the server)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    if not 2 <= len(sys.argv) <= 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])
