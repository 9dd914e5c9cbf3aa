#!/bin/sh
# Real pointer and key events in a window on a virtual X display (Xvfb, xdotool), from outside the game:
#   1. the level select: three wheel notches down scroll three rows and settle; a flick glides on to
#      the end, springs back and settles; the wheel brings the first rows back; a click opens a level.
#      A play script only watches (it reads the grid's scroll with `until`); every event is xdotool's.
#   2. the rate button where no application claims the store's market: links: the store's web page
#      for the same app goes to the system's opener (a stand-in xdg-open that notes what it is given).
#   3. the rate button with no opener at all: one line on stderr and a word on screen; F12 without a
#      pictures folder says on stdout (and on screen) that the picture went to the data folder.
# Exits 77 (skipped) when Xvfb or xdotool is missing.
#
#   tools/window_input_test.sh [--game build/lumivale] [--shots DIR]
set -eu

GAME=build/lumivale
SHOTS=
while [ $# -gt 0 ]; do
    case "$1" in
        --game) GAME=$2; shift 2 ;;
        --shots) SHOTS=$2; shift 2 ;;
        *) echo "usage: $0 [--game PATH] [--shots DIR]" >&2; exit 2 ;;
    esac
done
[ -x "$GAME" ] || { echo "window_input_test: no game at $GAME (build it first)" >&2; exit 2; }
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "window_input_test: skipped: $tool is not installed (tools/deps.sh installs it)"; exit 77; }
done

WORK=$(mktemp -d)
XVFB_PID=
GAME_PID=
cleanup() {
    [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null && wait "$GAME_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT INT TERM
fail() {
    echo "window_input_test: FAILED: $*" >&2
    for f in "$WORK"/*.log; do [ -e "$f" ] && { echo "--- $f" >&2; tail -n 20 "$f" >&2; }; done
    exit 1
}

# Xvfb picks a free display number itself and writes it out once it listens.
Xvfb -displayfd 3 -screen 0 720x1280x24 -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.out" 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
[ -s "$WORK/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$WORK/display")"
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

# Stand-ins for the desktop's link tools: xdg-mime knows no application for any scheme, xdg-open notes
# what it was asked to open.
mkdir -p "$WORK/bin" "$WORK/none" "$WORK/home"
printf '#!/bin/sh\nexit 0\n' >"$WORK/bin/xdg-mime"
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s/opened"\n' "$WORK" >"$WORK/bin/xdg-open"
chmod +x "$WORK/bin/xdg-mime" "$WORK/bin/xdg-open"

# The game's window as it stands now. SDL may replace its first window when the renderer needs another
# visual, so an id found early can vanish: only a window that still answers counts.
find_window() {
    local id
    for _ in $(seq 1200); do
        for id in $(xdotool search --onlyvisible --pid "$GAME_PID" --name '^Lumivale' 2>/dev/null); do
            xdotool getwindowgeometry "$id" >/dev/null 2>&1 && { WINDOW=$id; return 0; }
        done
        kill -0 "$GAME_PID" 2>/dev/null || break
        sleep 0.1
    done
    return 1
}
# start NAME PATH ARGS...: the game in a window, its output in NAME.log; waits for its window.
WINDOW=
start() {
    name=$1 path=$2
    shift 2
    # LUMI_GAME_PRELOAD: libraries for the game alone (a sanitizer build's runtime), not for the tools.
    HOME="$WORK/home" PATH="$path" SDL_AUDIODRIVER=dummy LD_PRELOAD="${LUMI_GAME_PRELOAD:-}" "$GAME" "$@" >"$WORK/$name.log" 2>&1 &
    GAME_PID=$!
    WINDOW=
    if ! find_window; then
        kill -0 "$GAME_PID" 2>/dev/null && alive=running || alive=gone
        fail "$name: the game opened no window (the game: $alive; windows: $(xdotool search --name . 2>&1 | head -n 5 | tr '\n' ' '))"
    fi
    sleep 2.5
    find_window || fail "$name: the game's window went away"
}
stop() {
    kill "$GAME_PID" 2>/dev/null || true
    wait "$GAME_PID" 2>/dev/null || true
    GAME_PID=
}
# Pointer positions in the game's logical 540x960 picture, which the window shows at that size here.
at() { xdotool mousemove --window "$WINDOW" "$1" "$2" 2>/dev/null || { find_window && xdotool mousemove --window "$WINDOW" "$1" "$2"; }; }
click() {
    at "$1" "$2"
    xdotool mousedown 1
    sleep 0.08
    xdotool mouseup 1
}
wheel() {  # NOTCHES up|down at X Y
    at "$3" "$4"
    button=5
    [ "$2" = up ] && button=4
    xdotool click --repeat "$1" --delay 40 "$button"
}
keep() {  # FILE NAME: a picture for --shots
    [ -n "$SHOTS" ] || return 0
    mkdir -p "$SHOTS"
    cp "$1" "$SHOTS/$2.png"
}

# ---- 1. the level select, watched by a script that sends nothing ----
# The script's screenshots mark where it has got to: the events come once it is ready for them.
cat >"$WORK/watch.play" <<'EOF'
pref GDPR_info = 1
pref LastOpenedRoomID = 3
pref Room002State = 1
pref Room003State = 1
start
until room == menu 60
wait 0.5
screenshot ready
until active LevelsMenu == true 60
wait 1.2
expect levels-scroll == row-1
screenshot levels
until levels-scroll == row-4 60
screenshot levels_wheel
until levels-scroll == row-20 60
screenshot levels_end
until levels-scroll == row-1 60
screenshot levels_top
until room == 3 60
expect errors == 0
EOF
await() {  # NAME: the script's screenshot NAME, within three minutes (a busy machine, or a sanitizer build, is slow)
    for _ in $(seq 1800); do
        [ -s "$WORK/a/$1.png" ] && return 0
        kill -0 "$GAME_PID" 2>/dev/null || break
        sleep 0.1
    done
    fail "the watching script never got to \"$1\""
}
start watch "$WORK/bin" --data-dir "$WORK/a-data" --script "$WORK/watch.play" --out "$WORK/a"
await ready
click 270 518              # Level select
await levels
wheel 3 down 270 500       # three rows on
await levels_wheel
# A flick: the finger goes up 600 px in a tenth of a second and lets go while moving.
at 270 790
xdotool mousedown 1 mousemove --window "$WINDOW" 270 740 sleep 0.015 mousemove --window "$WINDOW" 270 640 sleep 0.015 \
    mousemove --window "$WINDOW" 270 520 sleep 0.015 mousemove --window "$WINDOW" 270 400 sleep 0.015 \
    mousemove --window "$WINDOW" 270 290 sleep 0.015 mousemove --window "$WINDOW" 270 190 mouseup 1
await levels_end
wheel 25 up 270 500        # back to the first rows
await levels_top
click 322 232              # room 3's button
for _ in $(seq 1800); do kill -0 "$GAME_PID" 2>/dev/null || break; sleep 0.1; done
wait "$GAME_PID" && status=0 || status=$?
GAME_PID=
# The script's own verdict (a sanitizer's report at exit may change the status, not the verdict).
grep -q "watch.play passed" "$WORK/watch.log" || fail "the level select did not scroll as it should (exit $status)"
keep "$WORK/a/levels_wheel.png" levels_wheel
keep "$WORK/a/levels_end.png" levels_end
echo "window_input_test: the wheel and a flick scroll the level select, it settles, and a click opens a level"

# ---- 2. the rate button where nothing claims market: links ----
# The data folder of part 1 is past the consent screen; Rate is tapped until the menu takes it.
want="https://play.google.com/store/apps/details?id=com.lumivale.escape&referrer=utm_source%3DRateApplicationButton"
start rate "$WORK/bin" --data-dir "$WORK/a-data"
for _ in $(seq 240); do
    click 473 273          # Rate
    sleep 0.5
    [ -s "$WORK/opened" ] && break
done
stop
[ -s "$WORK/opened" ] || fail "the rate button handed nothing to the opener"
[ "$(sort -u "$WORK/opened")" = "$want" ] || fail "the opener was given $(sort -u "$WORK/opened" | head -n 3), not only the store's web page"
echo "window_input_test: the rate button opens the store's web page where no application takes market: links"

# ---- 3. no opener at all; F12 without a pictures folder ----
start phone "$WORK/none" --data-dir "$WORK/a-data"
taps=0
for _ in $(seq 240); do
    click 473 273          # Rate
    taps=$((taps + 1))
    sleep 0.5
    grep -q "could not open" "$WORK/phone.log" && break
done
xdotool key --window "$WINDOW" F12
sleep 0.6
xdotool key --window "$WINDOW" F12   # this one shows the first one's notice
sleep 1
stop
told=$(grep -c "could not open" "$WORK/phone.log" || true)
[ "$told" -ge 1 ] || fail "a link nothing opens was not told"
[ "$told" -le "$taps" ] || fail "$taps taps on Rate were told $told times"
saved=$(sed -n 's/^lumivale: screenshot saved to //p' "$WORK/phone.log" | head -n 1)
second=$(sed -n 's/^lumivale: screenshot saved to //p' "$WORK/phone.log" | sed -n 2p)
case "$saved" in
    "$WORK/a-data/"lumivale-*.png) [ -s "$saved" ] || fail "no picture at $saved" ;;
    *) fail "F12 without a pictures folder said \"$saved\"" ;;
esac
keep "$saved" rate_no_opener
[ -n "$second" ] && keep "$second" screenshot_notice
echo "window_input_test: with no opener the rate button says so once a tap; F12 names the data folder it saved into"
