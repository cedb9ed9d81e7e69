#!/usr/bin/env bash
# Starts (start) or stops (stop) the integration tests' HTTP servers on 127.0.0.1:
#   nginx       on $KORVANE_TEST_HTTP_PORT, serving the folder $KORVANE_HTTP_ROOT as is
#               (GET, HEAD and byte ranges; every file below the folder is reachable);
#   stub_server.py on $KORVANE_TEST_STUB_PORT, answering the ways nginx never does, and the
#               same over TLS (self-signed, so refused by clients that check) on port + 1.
# Its configuration, pid files and logs go to $KORVANE_SERVE_STATE (access.log records each
# request's Range and User-Agent).
#
# Tests/Integration/CMakeLists.txt runs it as the CTest fixture "korvane_http". To serve your
# own files, add a setup test that writes them below ${KORVANE_HTTP_ROOT}/<your folder>/ (give it
# FIXTURES_SETUP <your fixture>), and require both fixtures from your tests, or register the test
# program with korvane_http_test(). The tests get in their environment:
#   KORVANE_TEST_HTTP_URL   http://127.0.0.1:<http port>   (nginx; the root is KORVANE_HTTP_ROOT)
#   KORVANE_TEST_STUB_URL   http://127.0.0.1:<stub port>
#   KORVANE_TEST_STUB_TLS_URL  https://127.0.0.1:<stub port + 1>
#   KORVANE_TEST_HTTP_ROOT  the served folder
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
: "${KORVANE_SERVE_STATE:?}" "${KORVANE_HTTP_ROOT:?}" "${KORVANE_TEST_HTTP_PORT:?}" "${KORVANE_TEST_STUB_PORT:?}"
state="$KORVANE_SERVE_STATE"

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

wait_for_port() {
  for _ in $(seq 100); do port_open "$1" && return 0; sleep 0.05; done
  echo "nothing answers on 127.0.0.1:$1" >&2
  return 1
}

stop_pid_file() {
  local pid
  pid="$(cat "$1" 2>/dev/null)" || return 0
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  rm -f "$1"
}

stop() {
  stop_pid_file "$state/nginx.pid"
  stop_pid_file "$state/stub.pid"
}

write_nginx_conf() {
  local user_line=""
  [ "$(id -u)" = 0 ] && user_line="user root;"   # workers must read the build tree
  cat > "$state/nginx.conf" <<CONF
$user_line
daemon on;
worker_processes 2;
pid $state/nginx.pid;
error_log $state/error.log warn;
events { worker_connections 256; }
http {
  log_format korvane '\$request \$status \$body_bytes_sent range="\$http_range" agent="\$http_user_agent"';
  access_log $state/access.log korvane;
  client_body_temp_path $state/tmp/body;
  proxy_temp_path $state/tmp/proxy;
  fastcgi_temp_path $state/tmp/fastcgi;
  uwsgi_temp_path $state/tmp/uwsgi;
  scgi_temp_path $state/tmp/scgi;
  types { text/plain txt; }
  default_type application/octet-stream;
  sendfile on;
  tcp_nopush on;
  server {
    listen 127.0.0.1:$KORVANE_TEST_HTTP_PORT;
    root $KORVANE_HTTP_ROOT;
    # While the marker ".dead-server" is in the root, every connection is dropped unanswered: a
    # resource server that is down.
    if (-f $KORVANE_HTTP_ROOT/.dead-server) { return 444; }
    location / { }
    # Packages of versions named "*.slow" (and their chunk files, which a launcher that pins the
    # publisher fetches instead) trickle, so a test can watch a download progress.
    location ~ \\.slow\\.(pkg|chk)\$ { limit_rate 150k; }
    # Packages and chunk files of versions named "*.dead" are never answered: the connection is
    # dropped, as by a server that died.
    location ~ \\.dead\\.(pkg|chk)\$ { return 444; }
    # The launcher's own updates trickle too, so the update splash can be watched.
    location /launcher/ { limit_rate 250k; }
    # While the marker ".stall-version" is in the root, the version file trickles at one byte a
    # second: a version lookup that stalls.
    location = /ClientVersionSID.txt {
      if (-f $KORVANE_HTTP_ROOT/.stall-version) { set \$limit_rate 1; }
    }
  }
}
CONF
}

case "${1:-}" in
  start)
    mkdir -p "$state/tmp" "$KORVANE_HTTP_ROOT"
    stop   # a run that was interrupted may have left its servers behind
    write_nginx_conf
    nginx -p "$state" -c "$state/nginx.conf" -e "$state/error.log"
    python="$(command -v /usr/bin/python3 || command -v python3)"
    if [ ! -f "$state/stub-cert.pem" ]; then
      openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj /CN=127.0.0.1 \
        -addext subjectAltName=IP:127.0.0.1 -keyout "$state/stub-key.pem" -out "$state/stub-cert.pem" 2>/dev/null
    fi
    "$python" "$here/stub_server.py" --port "$KORVANE_TEST_STUB_PORT" --tls-port "$((KORVANE_TEST_STUB_PORT + 1))" \
      --cert "$state/stub-cert.pem" --key "$state/stub-key.pem" >"$state/stub.log" 2>&1 &
    echo $! > "$state/stub.pid"
    wait_for_port "$KORVANE_TEST_HTTP_PORT"
    wait_for_port "$KORVANE_TEST_STUB_PORT"
    wait_for_port "$((KORVANE_TEST_STUB_PORT + 1))"
    ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
