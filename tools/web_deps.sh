#!/bin/bash
# The libraries of the web build, compiled to WebAssembly from Debian's own source packages (the
# toolchain's ports cannot be downloaded here). Each lands in a cache folder outside the build and the
# clone, named by its source package's version, so a later run (or CI on the same machine) builds only
# what changed. Prints the CMake prefix path of all of them on its last line.
#   LUMI_WEB_CACHE   where the cache lives (default ~/.cache/lumivale-web)
set -euo pipefail
CACHE=${LUMI_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lumivale-web}
JOBS=${LUMI_WEB_JOBS:-$(nproc)}
SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
mkdir -p "$CACHE"
log() { echo "web-deps: $*" >&2; }

# The toolchain, and the JavaScript modules its optimiser loads from node's path.
need=()
for p in emscripten node-acorn dpkg-dev cmake; do dpkg -s "$p" > /dev/null 2>&1 || need+=("$p"); done
if [ ${#need[@]} -gt 0 ]; then
    log "installing ${need[*]}"
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${need[@]}" >&2
fi

# Source packages come from the same archive apt installs binaries from: a deb-src twin of each entry.
ensure_deb_src() {
    if grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then return; fi
    log "adding deb-src entries for the archive apt already uses"
    local tmp; tmp=$(mktemp)
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] && sed -n '/^Types:/s/^Types:.*/Types: deb-src/;p' "$f" >> "$tmp" && echo >> "$tmp"
    done
    if [ -f /etc/apt/sources.list ]; then
        sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list > "$tmp.list"
        [ -s "$tmp.list" ] && $SUDO cp "$tmp.list" /etc/apt/sources.list.d/lumivale-deb-src.list
    fi
    [ -s "$tmp" ] && $SUDO cp "$tmp" /etc/apt/sources.list.d/lumivale-deb-src.sources
    rm -f "$tmp" "$tmp.list"
    $SUDO apt-get update -q >&2
}

src_version() {
    apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -n 1
}

# fetch PKG -> sets SRC to the unpacked source tree of the newest version the archive has.
fetch() {
    local pkg=$1 ver=$2 dir="$CACHE/src/$1-$2"
    if [ ! -f "$dir/.unpacked" ]; then
        rm -rf "$dir" && mkdir -p "$dir"
        log "fetching the source of $pkg $ver"
        (cd "$dir" && apt-get source -q --download-only "$pkg=$ver" >&2 && dpkg-source -x --no-check ./*.dsc tree >&2)
        touch "$dir/.unpacked"
    fi
    SRC="$dir/tree"
}

PREFIXES=()
# build PKG FLAGS... : emcmake cmake of the source package into $CACHE/PKG-VERSION.
build() {
    local pkg=$1; shift
    local ver; ver=$(src_version "$pkg")
    [ -n "$ver" ] || { ensure_deb_src; ver=$(src_version "$pkg"); }
    [ -n "$ver" ] || { log "no source package $pkg in the archive"; exit 1; }
    # Threads on: every object of a shared-memory module must be built for it.
    local prefix="$CACHE/$pkg-${ver//[:~]/_}-mt"
    if [ ! -f "$prefix/.done" ]; then
        fetch "$pkg" "$ver"
        log "building $pkg $ver for WebAssembly"
        rm -rf "$prefix" "$prefix.build"
        local pp; pp=$(IFS=';'; echo "${PREFIXES[*]:-}")
        emcmake cmake -S "$SRC" -B "$prefix.build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
            -DCMAKE_PREFIX_PATH="$pp" -DCMAKE_FIND_ROOT_PATH="$pp" -DBUILD_SHARED_LIBS=OFF \
            -DCMAKE_C_FLAGS=-pthread -DCMAKE_CXX_FLAGS=-pthread "$@" > "$prefix.log" 2>&1 \
            || { tail -n 30 "$prefix.log" >&2; exit 1; }
        cmake --build "$prefix.build" -j"$JOBS" >> "$prefix.log" 2>&1 || { tail -n 30 "$prefix.log" >&2; exit 1; }
        cmake --install "$prefix.build" >> "$prefix.log" 2>&1 || { tail -n 30 "$prefix.log" >&2; exit 1; }
        rm -rf "$prefix.build"
        touch "$prefix/.done"
    fi
    PREFIXES+=("$prefix")
}

ensure_deb_src
export NODE_PATH=${NODE_PATH:-$(dirname "$(dpkg -L node-acorn | grep -m1 '/acorn$')")}

build libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=ON -DSDL_THREADS=ON
build freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BROTLI=ON
build libsdl2-ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_INSTALL=ON
# SVG (nanosvg, inside SDL2_image) is what the game draws; PNG for screenshots through its own writer.
build libsdl2-image -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_SAMPLES=OFF \
    -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
    -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF \
    -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF \
    -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_INSTALL=ON
# Every clip is synthesised in memory: the mixer needs no decoders.
build libsdl2-mixer -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
    -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_INSTALL=ON -DSDL2MIXER_DEPS_SHARED=OFF
build box2d -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF

(IFS=';'; echo "${PREFIXES[*]}")
