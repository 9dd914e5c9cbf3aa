#!/bin/bash
# The game in a browser.
#   tools/web.sh build    the libraries from Debian's sources (cached, tools/web_deps.sh), then the
#                         page, its .wasm and its resources in build-web/
#   tools/web.sh serve    serves build-web/ on http://localhost:8080/ (PORT to change), with the
#                         cross-origin isolation headers WebAssembly threads need
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=${LUMI_WEB_OUT:-build-web}
case "${1:-}" in
build)
    prefixes=$(tools/web_deps.sh | tail -n 1)
    NODE_PATH=${NODE_PATH:-$(dirname "$(dpkg -L node-acorn | grep -m1 '/acorn$')")}
    export NODE_PATH
    mkdir -p "$OUT"
    emcmake cmake -S . -B "$OUT" -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefixes" \
        -DCMAKE_FIND_ROOT_PATH="$prefixes" > "$OUT/configure.log" 2>&1 || { cat "$OUT/configure.log"; exit 1; }
    cmake --build "$OUT" -j"${LUMI_WEB_JOBS:-$(nproc)}"
    # The play scripts, for a page that is asked to run one (?script=flow/fresh_install.play).
    rm -rf "$OUT/play" && mkdir -p "$OUT/play" && cp -r tests/play/. web/play/. "$OUT/play/"
    echo "web: built $OUT/ (tools/web.sh serve, then open http://localhost:${PORT:-8080}/)"
    ;;
serve)
    [ -f "$OUT/index.html" ] || { echo "web: nothing built yet: run tools/web.sh build" >&2; exit 1; }
    exec python3 tools/web_serve.py "$OUT" "${PORT:-8080}"
    ;;
*)
    echo "usage: tools/web.sh build|serve" >&2
    exit 2
    ;;
esac
