"""How the hostile server answers one kind of file: each class is one misbehaviour.

An object's answer(exchange) sends the whole answer to one request through the Exchange of
hostile_server.py and returns whether the connection may be kept for the next request.
"""
import os
import select
import time


def wait_for_close(exchange, seconds=300):
    """Holds the connection open, sending nothing, until the client gives up."""
    sock = exchange.handler.request
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        ready, _, _ = select.select([sock], [], [], 1.0)
        if ready:
            try:
                if not sock.recv(4096):
                    return False
            except OSError:
                return False
    return False


def source_content(exchange, source):
    """bytes, a site path (str), or Zeros(n)."""
    from hostile_server import Content
    if isinstance(source, bytes):
        return Content(source)
    if isinstance(source, Zeros):
        return Content(size=source.size)
    return Content(exchange.site_bytes(source))


class Zeros:
    """A made-up file of `size` zero bytes (never held in memory)."""

    def __init__(self, size):
        self.size = size


class Serve:
    """Serves other bytes under the file's name, correctly (HEAD, Range)."""

    def __init__(self, source):
        self.source = source

    def answer(self, exchange):
        return exchange.plain(source_content(exchange, self.source))


class LyingHead:
    """HEAD reports `size`; GET serves the real file."""

    def __init__(self, size, source=None):
        self.size = size
        self.source = source

    def answer(self, exchange):
        content = exchange.content() if self.source is None else source_content(exchange, self.source)
        return exchange.plain(content, head_size=self.size)


class Trickle:
    """A correct head, then `per_second` bytes a second."""

    def __init__(self, per_second=1):
        self.per_second = per_second

    def answer(self, exchange):
        content = exchange.content()
        if exchange.request.method == "HEAD":
            return exchange.plain(content)
        wanted = exchange.request.range()
        first = wanted[0] if wanted else 0
        last = content.size - 1 if not wanted or wanted[1] is None else min(wanted[1], content.size - 1)
        status, headers = (206, [("Content-Range", "bytes %d-%d/%d" % (first, last, content.size))]) if wanted else (200, [])
        exchange.status = status
        exchange.handler.send(exchange.handler.head_bytes(status, headers + [("Content-Length", str(last - first + 1))]))
        exchange.send_range(content, first, last + 1, pace=self.per_second)
        return True


class SilentAfterHeaders:
    """GET: a correct head, then nothing at all."""

    def answer(self, exchange):
        content = exchange.content()
        if exchange.request.method == "HEAD":
            return exchange.plain(content)
        exchange.status = 200
        exchange.handler.send(exchange.handler.head_bytes(200, [("Content-Length", str(content.size))]))
        return wait_for_close(exchange)


class SilentAfterHead:
    """HEAD is answered; a GET gets no answer at all."""

    def answer(self, exchange):
        if exchange.request.method == "HEAD":
            return exchange.plain(exchange.content())
        return wait_for_close(exchange)


class Silent:
    """No request is ever answered."""

    def answer(self, exchange):
        return wait_for_close(exchange)


class IgnoreRange:
    """Every GET gets 200 and the whole file, whatever Range asked for."""

    def answer(self, exchange):
        return exchange.plain(exchange.content(), honour_range=False)


class OneRangeOnly:
    """A server that takes single ranges only: a request for several gets 200 and the whole file."""

    def answer(self, exchange):
        return exchange.plain(exchange.content(), several=False)


class OtherTotal:
    """HEAD gives the real size; ranges come with the right bytes but a Content-Range whose total
    is `extra` bytes more: the file was replaced by a larger one after the size request."""

    def __init__(self, extra=4096):
        self.extra = extra

    def answer(self, exchange):
        content = exchange.content()
        wanted = exchange.request.range()
        if exchange.request.method == "HEAD" or not wanted:
            return exchange.plain(content)
        first = wanted[0]
        last = content.size - 1 if wanted[1] is None else min(wanted[1], content.size - 1)
        headers = [("Content-Range", "bytes %d-%d/%d" % (first, last, content.size + self.extra)),
                   ("Content-Length", str(last - first + 1))]
        return exchange.finish(206, headers, content, first, last + 1)


class WrongContentRange:
    """206 for the asked length, but Content-Range and bytes start `shift` bytes later."""

    def __init__(self, shift=1):
        self.shift = shift

    def answer(self, exchange):
        content = exchange.content()
        wanted = exchange.request.range()
        if exchange.request.method == "HEAD" or not wanted:
            return exchange.plain(content)
        first = wanted[0] + self.shift
        last = (content.size - 1 if wanted[1] is None else wanted[1]) + self.shift
        headers = [("Content-Range", "bytes %d-%d/%d" % (first, last, content.size + self.shift)),
                   ("Content-Length", str(last - first + 1))]
        padded = source_content(exchange, content.read(0, content.size) + bytes(self.shift))
        return exchange.finish(206, headers, padded, first, last + 1)


class OtherBytes:
    """Answers ranges exactly as asked (206, the asked Content-Range) but with another file's
    bytes at those offsets: a package re-published under the same name."""

    def __init__(self, source):
        self.source = source

    def answer(self, exchange):
        real = exchange.content()
        other = source_content(exchange, self.source)
        if exchange.request.method == "HEAD":
            return exchange.plain(real)
        wanted = exchange.request.range() or (0, None)
        first = wanted[0]
        last = real.size - 1 if wanted[1] is None else min(wanted[1], real.size - 1)
        body = other.read(first, last + 1 - first)
        body += bytes(last + 1 - first - len(body))
        headers = [("Content-Range", "bytes %d-%d/%d" % (first, last, real.size)), ("Content-Length", str(len(body)))]
        return exchange.finish(206, headers, body)


class Short:
    """Announces the whole answer, sends `fraction` of it and closes."""

    def __init__(self, fraction=0.5):
        self.fraction = fraction

    def answer(self, exchange):
        content = exchange.content()
        if exchange.request.method == "HEAD":
            return exchange.plain(content)
        wanted = exchange.request.range() or (0, None)
        first = wanted[0]
        last = content.size - 1 if wanted[1] is None else min(wanted[1], content.size - 1)
        headers = [("Content-Range", "bytes %d-%d/%d" % (first, last, content.size)),
                   ("Content-Length", str(last + 1 - first))]
        exchange.status = 206
        exchange.handler.send(exchange.handler.head_bytes(206, headers))
        exchange.send_range(content, first, first + int((last + 1 - first) * self.fraction))
        return False


class Overlong:
    """200 without a length, closing the connection: the whole file and `extra` junk bytes after
    it, whatever range was asked."""

    def __init__(self, extra=65536):
        self.extra = extra

    def answer(self, exchange):
        content = exchange.content()
        if exchange.request.method == "HEAD":
            return exchange.plain(content)
        exchange.status = 200
        exchange.handler.send(exchange.handler.head_bytes(200, [("Connection", "close")]))
        exchange.send_range(content, 0, content.size)
        exchange.handler.send(b"\xA5" * self.extra)
        exchange.sent += self.extra
        return False


class Reset:
    """Resets the connection as soon as the request has arrived."""

    def answer(self, exchange):
        from hostile_server import reset_connection
        reset_connection(exchange.handler.request)
        return False


class Status:
    def __init__(self, code):
        self.code = code

    def answer(self, exchange):
        return exchange.finish(self.code, [("Content-Length", "5")], b"error")


class Redirect:
    """302 to the same file of another case."""

    def __init__(self, case):
        self.case = case

    def answer(self, exchange):
        where = "/%s/%s" % (self.case, exchange.name)
        return exchange.finish(302, [("Location", where), ("Content-Length", "0")], b"")


class FailFirst:
    """The first `count` requests of `method` for this kind get `fault`; the later ones are served
    well."""

    def __init__(self, count, fault=None, method="GET"):
        self.count = count
        self.fault = fault or Reset()
        self.method = method

    def answer(self, exchange):
        if exchange.request.method == self.method and exchange.earlier_requests(self.method) < self.count:
            return self.fault.answer(exchange)
        return exchange.plain(exchange.content())


class Throttle:
    """Serves correctly at about `per_second` bytes a second (slow enough to be interrupted);
    several ranges come in one multipart answer at that pace."""

    def __init__(self, per_second):
        self.per_second = per_second

    def answer(self, exchange):
        content = exchange.content()
        if exchange.request.method == "HEAD":
            return exchange.plain(content)
        if exchange.several_ranges(content):
            paced = lambda c, first, end: self.send(exchange, c, first, end)
            return exchange.send_pieces(content, *exchange.multipart(content), send_range=paced)
        wanted = exchange.request.range()
        first = wanted[0] if wanted else 0
        last = content.size - 1 if not wanted or wanted[1] is None else min(wanted[1], content.size - 1)
        status, headers = (206, [("Content-Range", "bytes %d-%d/%d" % (first, last, content.size))]) if wanted else (200, [])
        exchange.status = status
        exchange.handler.send(exchange.handler.head_bytes(status, headers + [("Content-Length", str(last - first + 1))]))
        self.send(exchange, content, first, last + 1)
        return True

    def send(self, exchange, content, first, end):
        step = max(1, self.per_second // 10)
        position = first
        while position < end:
            piece = content.read(position, min(step, end - position))
            exchange.handler.send(piece)
            exchange.sent += len(piece)
            position += len(piece)
            time.sleep(0.1)


class HoldFirstRun:
    """Two runs of one case at once, made certain: every request of this kind from the run tagged
    "first-<n>" is held, unanswered, until the driver creates <log dir>/<case>.release-first-<n>
    (at most `bound` seconds). The driver learns that the first run is held, inside its download
    and holding its folders, from <log dir>/<case>.held-first-<n>."""

    def __init__(self, bound=120):
        self.bound = bound

    def answer(self, exchange):
        run = exchange.run
        if run.startswith("first-"):
            with open(exchange.log_path(".held-" + run), "a") as handle:
                handle.write("%s %s\n" % (exchange.request.method, exchange.name))
            release = exchange.log_path(".release-" + run)
            deadline = time.monotonic() + self.bound
            while not os.path.exists(release) and time.monotonic() < deadline:
                time.sleep(0.05)
        return exchange.plain(exchange.content())


class StallAt:
    """The first GET of this kind is answered correctly up to byte `at`, then the server goes
    silent (holding the connection) and tells the driver by <log dir>/<case>.stalled, which holds
    `at`; later requests are served well. A run killed then is killed at a known point."""

    def __init__(self, at):
        self.at = at

    def answer(self, exchange):
        content = exchange.content()
        if exchange.request.method != "GET" or os.path.exists(exchange.log_path(".stalled")):
            return exchange.plain(content)
        head, first, end = exchange.plain_head(content)
        exchange.status = head[0]
        exchange.handler.send(exchange.handler.head_bytes(*head))
        exchange.send_range(content, first, min(end, self.at))
        with open(exchange.log_path(".stalled"), "w") as handle:
            handle.write("%d\n" % self.at)
        return wait_for_close(exchange)
