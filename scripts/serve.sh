#!/usr/bin/env bash
# Serves a folder over HTTP with nginx on 127.0.0.1 (HEAD, Range and keep-alive as a CDN would).
#   scripts/serve.sh start <folder> <port> <state-dir>
#   scripts/serve.sh stop <state-dir>
set -euo pipefail
case "${1:-}" in
  start)
    folder=$(realpath "$2"); port=$3; state=$4
    mkdir -p "$state"
    state=$(realpath "$state")
    cat > "$state/nginx.conf" <<CONF
worker_processes 2;
pid $state/nginx.pid;
error_log $state/error.log warn;
daemon on;
events { worker_connections 256; }
http {
  access_log $state/access.log;
  client_body_temp_path $state/tmp;
  proxy_temp_path $state/tmp;
  fastcgi_temp_path $state/tmp;
  uwsgi_temp_path $state/tmp;
  scgi_temp_path $state/tmp;
  types { text/plain txt; application/octet-stream pkg crc exe fnt; }
  default_type application/octet-stream;
  sendfile on;
  server {
    listen 127.0.0.1:$port;
    root $folder;
    # The launcher's own updates trickle, so the demo can show the update window.
    location /launcher/ { limit_rate 600k; }
  }
}
CONF
    mkdir -p "$state/tmp"
    nginx -c "$state/nginx.conf" -p "$state" -e "$state/error.log"
    for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$port/" && exit 0; sleep 0.1; done
    echo "nginx did not come up on port $port (see $state/error.log)" >&2
    exit 1
    ;;
  stop)
    state=$2
    if [ -f "$state/nginx.pid" ]; then
      kill "$(cat "$state/nginx.pid")" 2>/dev/null || true
      rm -f "$state/nginx.pid"
    fi
    ;;
  *) echo "usage: $0 start <folder> <port> <state-dir> | stop <state-dir>" >&2; exit 2 ;;
esac
