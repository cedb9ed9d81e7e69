#!/usr/bin/env python3
"""A resource server that misbehaves on purpose, byte by byte (standard library only).

Every request names its case first: /<case>/<file>, or /<case>~<run>/<file> when the driver tells
several runs of one case apart (see faults.HoldFirstRun). The case's row in cases.py says how each
kind of file ("sid" for ClientVersionSID.txt, "crc" for the manifest, "pkg" for the package, "chk"
for the chunk file) is
answered; files without a fault are served from the published site as a CDN would (HEAD, Range,
several ranges in one multipart/byteranges answer, keep-alive). /<case>~mirror/<file> is the case's healthy second mirror: every file served well.
Each request is appended to <log dir>/<case>.log as one line:
  <method> <kind> <range or -> <status> <body bytes sent> <run tag or ->
which the driver reads to count requests. /_ping answers 200 (the start-up probe).

usage: hostile_server.py --port P --site DIR --log DIR
"""
import argparse
import os
import socket
import socketserver
import struct
import threading
import time
import zlib

import cases as case_table

HEAD_LIMIT = 16384
CHUNK = 256 * 1024


class Request:
    def __init__(self, method, path, version, headers):
        self.method = method
        self.path = path
        self.version = version
        self.headers = headers

    def ranges(self):
        """[(first, last or None), ...] of a "bytes=first-[last],..." header, else None."""
        text = self.headers.get("range", "")
        if not text.startswith("bytes="):
            return None
        spans = []
        for span in text[6:].split(","):
            first, _, last = span.strip().partition("-")
            try:
                spans.append((int(first), int(last) if last else None))
            except ValueError:
                return None
        return spans

    def range(self):
        """(first, last or None) of a single-range header, else None."""
        spans = self.ranges()
        return spans[0] if spans and len(spans) == 1 else None


class Handler(socketserver.BaseRequestHandler):
    def setup(self):
        self.request.settimeout(300)
        self.pending = b""

    def read_head(self):
        while b"\r\n\r\n" not in self.pending:
            if len(self.pending) > HEAD_LIMIT:
                return None
            try:
                data = self.request.recv(4096)
            except OSError:
                return None
            if not data:
                return None
            self.pending += data
        head, _, self.pending = self.pending.partition(b"\r\n\r\n")
        lines = head.decode("latin-1").split("\r\n")
        parts = lines[0].split(" ")
        if len(parts) != 3:
            return None
        headers = {}
        for line in lines[1:]:
            name, _, value = line.partition(":")
            headers[name.strip().lower()] = value.strip()
        return Request(parts[0], parts[1], parts[2], headers)

    def handle(self):
        while True:
            request = self.read_head()
            if request is None:
                return
            keep = self.serve(request)
            if not keep or request.version == "HTTP/1.0" or request.headers.get("connection", "") == "close":
                return

    # --- answering -----------------------------------------------------------------------
    def send(self, data):
        self.request.sendall(data)

    def head_bytes(self, status, headers):
        reason = {200: "OK", 206: "Partial Content", 302: "Found", 404: "Not Found", 416: "Range Not Satisfiable",
                  500: "Internal Server Error", 503: "Service Unavailable"}.get(status, "Status")
        lines = ["HTTP/1.1 %d %s" % (status, reason)] + ["%s: %s" % pair for pair in headers]
        return ("\r\n".join(lines) + "\r\n\r\n").encode("latin-1")

    def serve(self, request):
        if request.path == "/_ping":
            self.send(self.head_bytes(200, [("Content-Length", "2")]) + b"ok")
            return True
        pieces = request.path.lstrip("/").split("/", 1)
        case_name, _, run = pieces[0].partition("~")
        row = case_table.CASES_BY_NAME.get(case_name)
        if row is None or len(pieces) != 2:
            self.send(self.head_bytes(404, [("Content-Length", "0")]))
            return True
        exchange = Exchange(self, row, request, pieces[1], run)
        keep = exchange.answer()
        exchange.record()
        return keep


class Exchange:
    """One request of one case: finds the file, applies the case's fault, logs what was sent."""

    def __init__(self, handler, row, request, name, run=""):
        self.handler = handler
        self.run = run
        self.row = row
        self.request = request
        self.name = name
        self.kind = file_kind(name)
        self.status = 0
        self.sent = 0

    # The driver's view of the server: the file's bytes and the number of earlier requests.
    def log_path(self, suffix=".log"):
        return os.path.join(LOG_DIR, self.row.name + suffix)

    def site_bytes(self, relative=None):
        path = os.path.join(SITE, relative or self.name)
        with open(path, "rb") as handle:
            return handle.read()

    def earlier_requests(self, method="GET"):
        path = os.path.join(LOG_DIR, self.row.name + ".log")
        try:
            with open(path) as handle:
                return sum(1 for line in handle if line.startswith(method + " " + self.kind + " "))
        except OSError:
            return 0

    def answer(self):
        fault = None if self.run == "mirror" else self.row.serve.get(self.kind)
        try:
            if fault is None:
                return self.plain(self.content())
            return fault.answer(self)
        except (BrokenPipeError, ConnectionResetError, socket.timeout, OSError):
            return False

    def content(self):
        try:
            return Content(self.site_bytes())
        except OSError:
            return None

    def plain(self, content, head_size=None, honour_range=True, several=True):
        """What a correct server sends for `content` (None: 404): with its ETag, and honouring
        If-Range (a range only while the tag still names these bytes, else the whole file). A
        request for several ranges gets them in one multipart/byteranges answer; with `several`
        False it gets the whole file, as from a server that takes single ranges only."""
        if content is None:
            return self.finish(404, [("Content-Length", "0")], b"")
        if honour_range and several and self.several_ranges(content):
            return self.send_pieces(content, *self.multipart(content))
        head, first, end = self.plain_head(content, head_size, honour_range)
        if head is None:
            return self.finish(416, [("Content-Range", "bytes */%d" % content.size), ("Content-Length", "0")], b"")
        return self.finish(head[0], head[1], content, first, end)

    def several_ranges(self, content):
        """The asked ranges when the request is a GET for more than one that still names these bytes."""
        spans = self.request.ranges()
        if self.request.method != "GET" or not spans or len(spans) < 2:
            return None
        condition = self.request.headers.get("if-range")
        return spans if condition is None or condition == content.etag() else None

    def multipart(self, content):
        """(status, headers, pieces) of a 206 multipart/byteranges answer to the asked ranges, in the
        order asked (ranges past the end left out; none left: 416). Pieces are bytes, or (first,
        end) of the content. The body starts with its first delimiter line, as RFC 9110's example
        does (nginx puts an empty line first: both forms must be read)."""
        boundary = "korvane%08x" % (zlib.crc32(self.request.headers.get("range", "").encode()) & 0xffffffff)
        pieces = []
        for first, last in self.request.ranges():
            if first >= content.size or (last is not None and last < first):
                continue
            last = content.size - 1 if last is None or last >= content.size else last
            head = "%s--%s\r\nContent-Type: application/octet-stream\r\nContent-Range: bytes %d-%d/%d\r\n\r\n" % (
                "\r\n" if pieces else "", boundary, first, last, content.size)
            pieces += [head.encode("latin-1"), (first, last + 1)]
        if not pieces:
            return 416, [("Content-Range", "bytes */%d" % content.size), ("Content-Length", "0")], []
        pieces.append(("\r\n--%s--\r\n" % boundary).encode("latin-1"))
        length = sum(len(p) if isinstance(p, bytes) else p[1] - p[0] for p in pieces)
        headers = [("ETag", content.etag()), ("Content-Type", "multipart/byteranges; boundary=" + boundary),
                   ("Content-Length", str(length))]
        return 206, headers, pieces

    def send_pieces(self, content, status, headers, pieces, send_range=None):
        """Sends a head and a body made of pieces: bytes, or (first, end) of `content`, sent by
        `send_range` (a fault's own pace) or at full speed."""
        self.status = status
        self.handler.send(self.handler.head_bytes(status, headers))
        for piece in pieces:
            if isinstance(piece, bytes):
                self.handler.send(piece)
                self.sent += len(piece)
            else:
                (send_range or self.send_range)(content, piece[0], piece[1])
        return True

    def plain_head(self, content, head_size=None, honour_range=True):
        """(status, headers), first, end of a correct answer; (None, 0, 0) for a range past the end."""
        wanted = self.request.range() if honour_range else None
        condition = self.request.headers.get("if-range")
        if condition is not None and condition != content.etag():
            wanted = None
        size = content.size
        tag = [("ETag", content.etag())]
        if wanted is None or self.request.method == "HEAD":
            length = size if head_size is None else head_size
            return (200, tag + [("Content-Length", str(length))]), 0, size
        first, last = wanted
        last = size - 1 if last is None or last >= size else last
        if first >= size:
            return None, 0, 0
        headers = [("Content-Range", "bytes %d-%d/%d" % (first, last, size)), ("Content-Length", str(last - first + 1))]
        return (206, tag + headers), first, last + 1

    def finish(self, status, headers, content, first=0, end=None):
        """Sends the head and (unless HEAD) content[first:end]; True keeps the connection."""
        self.status = status
        self.handler.send(self.handler.head_bytes(status, headers))
        if self.request.method == "HEAD":
            return True
        if isinstance(content, bytes):
            content = Content(content)
        end = content.size if end is None else end
        self.send_range(content, first, end)
        return True

    def send_range(self, content, first, end, pace=None):
        position = first
        while position < end:
            piece = content.read(position, min(CHUNK if pace is None else pace, end - position))
            self.handler.send(piece)
            self.sent += len(piece)
            position += len(piece)
            if pace is not None:
                time.sleep(1)

    def record(self):
        wanted = self.request.headers.get("range", "-") or "-"
        line = "%s %s %s %d %d %s\n" % (self.request.method, self.kind, wanted.replace(" ", ""), self.status, self.sent,
                                      self.run or "-")
        with LOG_LOCK, open(os.path.join(LOG_DIR, self.row.name + ".log"), "a") as handle:
            handle.write(line)


class Content:
    """Bytes to serve: real ones, or `size` zero bytes made up on the fly (files of gigabytes)."""

    def __init__(self, data=None, size=None):
        self.data = data
        self.size = len(data) if data is not None else size

    def etag(self):
        """A strong entity tag of the bytes, as a CDN gives one."""
        if self.data is None:
            return '"zeros-%x"' % self.size
        return '"%08x-%x"' % (zlib.crc32(self.data), self.size)

    def read(self, position, count):
        if self.data is not None:
            return self.data[position:position + count]
        return bytes(min(count, self.size - position))


def file_kind(name):
    if name.endswith(".crc"):
        return "crc"
    if name.endswith(".pkg"):
        return "pkg"
    if name.endswith(".chk"):
        return "chk"
    if name == "ClientVersionSID.txt":
        return "sid"
    return "other"


def reset_connection(sock):
    """Ends the connection with a TCP reset instead of an orderly close."""
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    sock.close()


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 64


SITE = ""
LOG_DIR = ""
LOG_LOCK = threading.Lock()


def main():
    global SITE, LOG_DIR
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--site", required=True)
    parser.add_argument("--log", required=True)
    args = parser.parse_args()
    SITE = args.site
    LOG_DIR = args.log
    os.makedirs(LOG_DIR, exist_ok=True)
    case_table.bind_site(SITE)
    Server(("127.0.0.1", args.port), Handler).serve_forever()


if __name__ == "__main__":
    main()
