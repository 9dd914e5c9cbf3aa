#!/bin/bash
# The web build in a real browser: headless Chromium (Debian's) driven by puppeteer-core from npm,
# on the page that tools/web.sh serve serves. Plays flow/fresh_install.play, reloads, and plays
# web/after_reload.play on the progress the page stored (Continue opens room 6, the store opens and
# the back key closes it); checks that a second tab does not take the settings; then every other play
# script that needs no desktop-only service.
#   tools/web_test.sh [OUT]   pictures and results into OUT (default build-web/test-out)
# Time-boxed: each script LUMI_WEB_SCRIPT_SECONDS (900), the whole run LUMI_WEB_TEST_SECONDS (2400).
set -euo pipefail
cd "$(dirname "$0")/.."
WEB=${LUMI_WEB_OUT:-build-web}
OUT=${1:-$WEB/test-out}
CACHE=${LUMI_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lumivale-web}
PUPPETEER=24.10.2
SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo

command -v chromium > /dev/null || command -v chromium-browser > /dev/null || [ -n "${LUMI_CHROMIUM:-}" ] ||
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends chromium > /dev/null
# puppeteer-core drives the machine's browser and never downloads one of its own.
if [ ! -f "$CACHE/npm/node_modules/puppeteer-core/package.json" ] ||
   ! grep -q "\"version\": \"$PUPPETEER\"" "$CACHE/npm/node_modules/puppeteer-core/package.json"; then
    mkdir -p "$CACHE/npm"
    (cd "$CACHE/npm" && npm install --no-audit --no-fund --silent "puppeteer-core@$PUPPETEER" > /dev/null)
fi
export NODE_PATH="$CACHE/npm/node_modules" LUMI_WEB_PLAY_DIR="$WEB/play"

[ -f "$WEB/index.html" ] || tools/web.sh build
rm -rf "$OUT" && mkdir -p "$OUT"
. tools/web_common.sh
web_serve_in_background "$WEB" "$OUT/serve.log"

url=$WEB_URL
status=0
timeout -k 10 "${LUMI_WEB_TEST_SECONDS:-2400}" node web/test/browser.mjs "$url" "$OUT" play \
    flow/fresh_install.play,web/after_reload.play || status=$?
if [ $status = 0 ]; then
    timeout -k 10 120 node web/test/browser.mjs "$url" "$OUT" tabs || status=$?
fi
if [ $status = 0 ]; then
    timeout -k 10 "${LUMI_WEB_TEST_SECONDS:-2400}" node web/test/browser.mjs "$url" "$OUT" all "$WEB/play" || status=$?
fi
[ $status = 124 ] && echo "web-test: the browser test ran out of time" >&2
exit $status
