#!/usr/bin/env python3
"""Misbehaving HTTP server for the downloader's integration tests (standard library only).

Every path below ends in a file name so that file downloads have something to name:
  /nolength/<name>     HEAD and GET answer 200 without Content-Length
  /ignorerange/<name>  GET ignores Range: 200 with the whole body
  /short/<name>        GET announces the whole range but closes after half of it
  /stall/<name>        GET sends the headers and a few bytes, then nothing
  /listing/            any request: 200 with a short body (a folder URL that answers)
  /agent               GET answers with the request's User-Agent
  /tls-log             GET: what happened on the TLS port, a line each: "handshake", "refused <reason>"
                       or "request <path>"
  /needagent/<name>    like a file server, but only for the agent "OrrDownload" (else 403)
With --tls-port the same answers come over TLS with a self-signed certificate, which a client
that checks certificates refuses.
The body of every file is pattern(SIZE): byte i is (i * 31 + 7) % 256.
"""
import argparse
import http.server
import socketserver
import ssl
import threading
import time

SIZE = 100000


def pattern(size):
    return bytes((i * 31 + 7) % 256 for i in range(size))


BODY = pattern(SIZE)
TLS_LOG = []


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass

    def answer(self, status, body, headers=(), send_body=True, length=True):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        if length:
            self.send_header("Content-Length", str(len(body)))
        else:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        if send_body:
            self.wfile.write(body)

    def handle_any(self, send_body):
        path = self.path
        if path == "/agent":
            return self.answer(200, self.headers.get("User-Agent", "").encode(), send_body=send_body)
        if isinstance(self.connection, ssl.SSLSocket):
            TLS_LOG.append("request " + path)
        if path == "/tls-log":
            return self.answer(200, "".join(line + "\n" for line in TLS_LOG).encode(), send_body=send_body)
        if path.startswith("/needagent/"):
            if self.headers.get("User-Agent") != "OrrDownload":
                return self.answer(403, b"who are you", send_body=send_body)
            return self.answer_range(send_body)
        if path.startswith("/listing/"):
            return self.answer(200, b"listing", send_body=send_body)
        if path.startswith("/nolength/"):
            return self.answer(200, BODY, send_body=send_body, length=False)
        if path.startswith("/ignorerange/"):
            return self.answer(200, BODY, send_body=send_body)
        if path.startswith("/short/") or path.startswith("/stall/"):
            if not send_body:
                return self.answer(200, BODY, send_body=False)
            self.send_response(206)
            self.send_header("Content-Range", "bytes 0-%d/%d" % (SIZE - 1, SIZE))
            self.send_header("Content-Length", str(SIZE))
            self.end_headers()
            if path.startswith("/short/"):
                self.wfile.write(BODY[: SIZE // 2])
                self.wfile.flush()
                self.close_connection = True
                return None
            self.wfile.write(BODY[:100])
            self.wfile.flush()
            time.sleep(120)
            self.close_connection = True
            return None
        return self.answer(404, b"not here", send_body=send_body)

    def answer_range(self, send_body):
        """A whole body, or the one range "bytes=<first>-<last>" that the request asks for."""
        wanted = self.headers.get("Range", "")
        if not wanted.startswith("bytes="):
            return self.answer(200, BODY, send_body=send_body)
        first, last = (int(x) for x in wanted[6:].split("-"))
        last = min(last, SIZE - 1)
        return self.answer(206, BODY[first : last + 1], send_body=send_body,
                           headers=[("Content-Range", "bytes %d-%d/%d" % (first, last, SIZE))])

    def do_HEAD(self):
        self.handle_any(False)

    def do_GET(self):
        self.handle_any(True)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


class TlsServer(Server):
    context = None

    def get_request(self):
        sock, address = self.socket.accept()
        try:
            tls = self.context.wrap_socket(sock, server_side=True)
            TLS_LOG.append("handshake")
            return tls, address
        except (ssl.SSLError, OSError) as error:
            TLS_LOG.append("refused " + str(getattr(error, "reason", None) or error))
            sock.close()
            raise OSError("TLS handshake failed") from error


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--tls-port", type=int)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    args = parser.parse_args()
    if args.tls_port:
        TlsServer.context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        TlsServer.context.load_cert_chain(args.cert, args.key)
        tls = TlsServer(("127.0.0.1", args.tls_port), Handler)
        threading.Thread(target=tls.serve_forever, daemon=True).start()
    Server(("127.0.0.1", args.port), Handler).serve_forever()


if __name__ == "__main__":
    main()
