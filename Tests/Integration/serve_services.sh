#!/usr/bin/env bash
# Starts (start) or stops (stop) the stand-ins for the publisher's online services
# (service_stubs.py explains them) with certificates made here by openssl:
#   ca.pem                 the tests' certificate authority (trusted by the tests only)
#   server-*.pem           the token-login stub's certificate from that authority, for 127.0.0.1
#                          (DNS and IP entries: Wine matches only the DNS entry, curl the IP one)
#   rogue-*.pem            a certificate for the same name from an authority nobody trusts
# Everything goes to $KORVANE_SERVICES_STATE. Ports: $KORVANE_TEST_HTTPS_PORT (token login),
# $KORVANE_TEST_ROGUE_PORT (token login, untrusted), $KORVANE_TEST_ADMIN_PORT (version.js and
# the records), $KORVANE_TEST_STATS_PORT (statistics).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
: "${KORVANE_SERVICES_STATE:?}" "${KORVANE_TEST_HTTPS_PORT:?}" "${KORVANE_TEST_ROGUE_PORT:?}"
: "${KORVANE_TEST_ADMIN_PORT:?}" "${KORVANE_TEST_STATS_PORT:?}"
state="$KORVANE_SERVICES_STATE"

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

stop() {
  local pid
  pid="$(cat "$state/stubs.pid" 2>/dev/null)" || return 0
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  rm -f "$state/stubs.pid"
}

# make_authority <name>: a self-signed certificate authority.
make_authority() {
  openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj "/CN=Korvane test authority $1" \
    -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign \
    -keyout "$state/$1-ca-key.pem" -out "$state/$1-ca.pem" 2>/dev/null
}

# make_server <authority> <name>: a server certificate for 127.0.0.1 signed by the authority.
make_server() {
  openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout "$state/$2-key.pem" \
    -out "$state/$2.csr" 2>/dev/null
  printf 'subjectAltName=DNS:127.0.0.1,IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' \
    > "$state/$2.ext"
  openssl x509 -req -in "$state/$2.csr" -CA "$state/$1-ca.pem" -CAkey "$state/$1-ca-key.pem" \
    -CAcreateserial -days 30 -extfile "$state/$2.ext" -out "$state/$2.pem" 2>/dev/null
}

case "${1:-}" in
  start)
    mkdir -p "$state"
    stop
    if [ ! -f "$state/server.pem" ] || [ ! -f "$state/rogue.pem" ]; then
      make_authority test
      make_authority rogue
      make_server test server
      make_server rogue rogue
      cp "$state/test-ca.pem" "$state/ca.pem"
    fi
    : > "$state/stubs.log"
    python3 "$here/service_stubs.py" --token-port "$KORVANE_TEST_HTTPS_PORT" --rogue-port "$KORVANE_TEST_ROGUE_PORT" \
      --admin-port "$KORVANE_TEST_ADMIN_PORT" --stats-port "$KORVANE_TEST_STATS_PORT" \
      --cert "$state/server.pem" --key "$state/server-key.pem" \
      --rogue-cert "$state/rogue.pem" --rogue-key "$state/rogue-key.pem" >>"$state/stubs.log" 2>&1 &
    echo $! > "$state/stubs.pid"
    for port in "$KORVANE_TEST_HTTPS_PORT" "$KORVANE_TEST_ROGUE_PORT" "$KORVANE_TEST_ADMIN_PORT" "$KORVANE_TEST_STATS_PORT"; do
      for _ in $(seq 100); do port_open "$port" && break; sleep 0.05; done
      port_open "$port" || { echo "nothing answers on 127.0.0.1:$port" >&2; cat "$state/stubs.log" >&2; exit 1; }
    done
    ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
