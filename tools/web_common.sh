# Sourced by the web build's test and benchmark: serves DIR on a free port in the background until the
# calling script exits. Sets WEB_URL.
web_serve_in_background() {
    local dir=$1 log=$2 port
    port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    python3 "$(dirname "${BASH_SOURCE[0]}")/web_serve.py" "$dir" "$port" -q > "$log" 2>&1 &
    WEB_SERVER=$!
    trap 'kill $WEB_SERVER 2> /dev/null || true' EXIT
    WEB_URL="http://127.0.0.1:$port/"
    python3 -c 'import sys, time, urllib.request
for _ in range(100):
    try:
        urllib.request.urlopen(sys.argv[1], timeout=1); break
    except OSError:
        time.sleep(0.1)' "$WEB_URL"
}
