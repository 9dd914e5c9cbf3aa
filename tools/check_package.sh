#!/bin/bash
# Builds the Debian package from a build folder, checks it (lintian, desktop entry, AppStream data), and
# runs the packaged game headless from a scratch root, in a folder with no source tree in sight.
# Usage: tools/check_package.sh [BUILD_DIR]   (needs dpkg-dev, lintian, desktop-file-utils, appstream)
set -euo pipefail
build=$(realpath "${1:-build}")
cd "$build"
rm -f lumivale_*.deb
cpack -G DEB > /dev/null
deb=$(ls lumivale_*.deb)
echo "+ built $deb"

# Errors fail the check; warnings are shown.
lintian --tag-display-limit 0 --fail-on error "$deb" 2>&1 | grep -v "root privileges" || true
lintian --fail-on error "$deb" > /dev/null 2>&1

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/com.lumivale.escape.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/com.lumivale.escape.metainfo.xml"

mkdir "$root/play"
cd "$root/play"
"$root/usr/games/lumivale" --version
LUMI_RASTER_CACHE=off "$root/usr/games/lumivale" --headless --verbose --data-dir "$root/play/data" --frames 1 --screenshot "$root/play/menu.png" > run.log 2>&1 ||
    { cat run.log; exit 1; }
grep -q "resources from $root/usr/share/lumivale" run.log || { echo "the installed game did not use its installed resources"; cat run.log; exit 1; }
test -s "$root/play/menu.png"
echo "+ the packaged game ran from $root/usr/games and saved a screenshot"
