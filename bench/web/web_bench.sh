#!/bin/bash
# Figures of the web build (a report, not a test): what a first visit downloads (the page, the
# script, the .wasm and the preloaded resources, raw and gzip-compressed as a server would send
# them), navigation to the first drawn frame in headless Chromium over fresh starts, and the frames
# of a walk through rooms 1 to 5 in the browser. Run after tools/web.sh build; pin it to two cores
# for a phone-class machine: taskset -c 0,1 bench/web/web_bench.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
WEB=${LUMI_WEB_OUT:-build-web}
CACHE=${LUMI_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lumivale-web}
[ -f "$WEB/lumivale.wasm" ] || { echo "web-bench: build first (tools/web.sh build)" >&2; exit 1; }
raw=0; packed=0
for f in index.html lumivale.js lumivale.worker.js lumivale.wasm lumivale.data; do
    r=$(stat -c %s "$WEB/$f"); p=$(gzip -9 -c "$WEB/$f" | wc -c)
    printf 'web-bench: %-20s %9d bytes, %9d gzip\n' "$f" "$r" "$p"
    raw=$((raw + r)); packed=$((packed + p))
done
awk -v r="$raw" -v p="$packed" \
    'BEGIN { printf "web-bench: first visit downloads %.2f MB, %.2f MB compressed (goal 8 MB)\n", r / 1e6, p / 1e6 }'

export NODE_PATH="$CACHE/npm/node_modules" LUMI_WEB_PLAY_DIR="$WEB/play"
. tools/web_common.sh
web_serve_in_background "$WEB" /dev/null
timeout -k 10 600 node web/test/browser.mjs "$WEB_URL" "$WEB/bench-out" bench "${1:-5}"
