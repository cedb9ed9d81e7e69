#!/usr/bin/env python3
"""Stand-ins for the publisher's online services (standard library only); each records what it
receives so that tests can check it.

  token login   HTTPS on --token-port with the test CA's server certificate, and the same on
                --rogue-port with a certificate from an authority nobody trusts.
                GET /game_api/token_login.shtml?token=<token>: the answer depends on the token:
                  "hang.."  sends nothing and keeps the connection open
                  "error."  a JSON answer that reports an error
                  "noqry."  a JSON answer without a login address
                  "ctl..."  a login address with a raw line break inside a value
                  "nosid."  a login address without a server id
                  "http4."  404 with a body that would otherwise pass
                  "badv.."  a login for server 66, whose version file entry climbs out of folders
                  "ext..."  a login whose account id and promotion code need encoding
                  "tohttp"  302 to the same request on the plain admin port, which answers it
                            with a login (a client that follows it hands the token over in clear)
                  "tohost"  302 to the same request at https://localhost (another host name)
                  "same.."  302 to this service's own page with the token "Good01" (followed)
                  "trick."  the headers of a login answer, one byte every half second
                  anything else: {"code":0,"url":"https:\\/\\/play.example\\/login?sid=3&uid=77&promotecode=PX1"}
                  and a line end
  admin server  HTTP on --admin-port: GET /version.js (server 3 -> 1.0.7, 66 -> a path, default
                1.0.6, in the upper and mixed case a script may use).
  statistics    HTTPS on --stats-port (the same certificate as the token login): POST /BoxActiveRec,
                answered "ok". The admin port takes the same POST over plain HTTP ("plain-statistics")
                and GET /game_api/token_login.shtml ("plain-token"), for requests that must never
                come there.
  records       GET /records?contains=<text> on the admin port: every request seen so far whose
                path or body holds the text, one JSON object a line: {"service", "path", "body", "fields", "expected_hash"}; expected_hash is
                the MD5 the endpoint would check (mac, uid, promotion code, time and token as
                decoded from the form, joined).
"""
import argparse
import hashlib
import http.server
import json
import socketserver
import ssl
import threading
import time
import urllib.parse

RECORDS = []
LOCK = threading.Lock()

VERSION_JS = ('var ServerVersions = {\r\n  "3": "1.0.7",\r\n  "66": "../../evil",\r\n'
              '  "DEFAULT": "1.0.6"\r\n};\r\n')


def record(service, path, body=""):
    entry = {"service": service, "path": path, "body": body}
    if service in ("statistics", "plain-statistics"):
        fields = {key: values[0] for key, values in urllib.parse.parse_qs(body, keep_blank_values=True).items()}
        entry["fields"] = fields
        joined = "".join(fields.get(key, "") for key in ("mac", "uid", "promotecode", "time", "token"))
        entry["expected_hash"] = hashlib.md5(joined.encode("utf-8")).hexdigest()
    with LOCK:
        RECORDS.append(entry)


def login_answer(token):
    if token.startswith("hang"):
        return None, None
    if token.startswith("error"):
        return 200, '{"code":17,"msg":"token error"}'
    if token.startswith("noqry"):
        return 200, '{"code":0,"url":"https:\\/\\/play.example\\/login"}'
    if token.startswith("ctl"):
        return 200, '{"code":0,"url":"https:\\/\\/play.example\\/login?sid=3&uid=7\r\nForged: yes"}'
    if token.startswith("nosid"):
        return 200, '{"code":0,"url":"https:\\/\\/play.example\\/login?uid=7"}'
    if token.startswith("http4"):
        return 404, '{"code":0,"url":"https:\\/\\/play.example\\/login?sid=3&uid=7"}'
    if token.startswith("badv"):
        return 200, '{"code":0,"url":"https:\\/\\/play.example\\/login?sid=66&uid=%s"}' % token
    if token.startswith("ext"):
        return 200, '{"code":0,"url":"https:\\/\\/play.example\\/login?sid=3&uid=a+b%%c&promotecode=P 1&x=%s"}' % token
    return 200, '{"code":0,"url":"https:\\/\\/play.example\\/login?sid=3&uid=77&promotecode=PX1"}\n'


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    service = "?"

    def log_message(self, fmt, *args):
        pass

    def answer(self, status, text, content_type="text/plain; charset=utf-8"):
        body = text.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def redirect(self, token):
        if token.startswith("tohttp"):
            target = "http://127.0.0.1:%d%s" % (self.server.admin_port, self.path)
        elif token.startswith("tohost"):
            target = "https://localhost:%d%s" % (self.server.server_address[1], self.path)
        else:
            target = "/game_api/token_login.shtml?token=Good01"
        self.send_response(302)
        self.send_header("Location", target)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def trickle(self):
        head = b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nX-Slow: " + b"s" * 200 + b"\r\n"
        try:
            for byte in head:
                self.wfile.write(bytes([byte]))
                self.wfile.flush()
                time.sleep(0.5)
        except OSError:
            pass
        self.close_connection = True

    def do_GET(self):
        parts = urllib.parse.urlsplit(self.path)
        if self.service in ("token", "rogue"):
            record(self.service, self.path)
            if parts.path != "/game_api/token_login.shtml":
                return self.answer(404, "no such page")
            token = urllib.parse.parse_qs(parts.query).get("token", [""])[0]
            if token.startswith(("tohttp", "tohost", "same")):
                return self.redirect(token)
            if token.startswith("trick"):
                return self.trickle()
            status, text = login_answer(token)
            if status is None:
                time.sleep(120)
                self.close_connection = True
                return None
            return self.answer(status, text, "application/json")
        if self.service == "admin":
            if parts.path == "/records":
                wanted = urllib.parse.parse_qs(parts.query).get("contains", [""])[0]
                with LOCK:
                    lines = "".join(json.dumps(entry) + "\n" for entry in RECORDS
                                    if wanted in entry["path"] + entry["body"])
                return self.answer(200, lines)
            if parts.path == "/game_api/token_login.shtml":
                record("plain-token", self.path)
                return self.answer(200, login_answer("plain1")[1], "application/json")
            record("admin", self.path)
            if parts.path == "/version.js":
                return self.answer(200, VERSION_JS, "application/javascript")
        return self.answer(404, "no such page")

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0") or 0)
        body = self.rfile.read(length).decode("utf-8", "replace")
        if self.path == "/BoxActiveRec" and self.service in ("statistics", "admin"):
            record("statistics" if self.service == "statistics" else "plain-statistics", self.path, body)
            return self.answer(200, "ok")
        return self.answer(404, "no such page")


def handler_for(service):
    return type(service.capitalize() + "Handler", (Handler,), {"service": service})


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


class TlsServer(Server):
    """Accepts plain connections and does the handshake in the request's own thread, so that a
    client that refuses the certificate never blocks the others."""

    def __init__(self, address, handler, cert, key):
        super().__init__(address, handler)
        self.context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self.context.load_cert_chain(cert, key)

    def finish_request(self, request, client_address):
        try:
            tls = self.context.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError):
            return
        try:
            self.RequestHandlerClass(tls, client_address, self)
        finally:
            tls.close()


def serve(server):
    threading.Thread(target=server.serve_forever, daemon=True).start()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--token-port", type=int, required=True)
    parser.add_argument("--rogue-port", type=int, required=True)
    parser.add_argument("--admin-port", type=int, required=True)
    parser.add_argument("--stats-port", type=int, required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--rogue-cert", required=True)
    parser.add_argument("--rogue-key", required=True)
    args = parser.parse_args()
    serve(TlsServer(("127.0.0.1", args.rogue_port), handler_for("rogue"), args.rogue_cert, args.rogue_key))
    token = TlsServer(("127.0.0.1", args.token_port), handler_for("token"), args.cert, args.key)
    token.admin_port = args.admin_port
    serve(token)
    serve(TlsServer(("127.0.0.1", args.stats_port), handler_for("statistics"), args.cert, args.key))
    Server(("127.0.0.1", args.admin_port), handler_for("admin")).serve_forever()


if __name__ == "__main__":
    main()
