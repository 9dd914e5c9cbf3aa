#!/bin/sh
# CPU an idle window costs: starts a virtual X display (software rendering), runs the game in a window
# on a fresh data folder, accepts the consent screen, then measures the process's CPU time
# (utime + stime from /proc) over SECONDS on the main menu, in room 1 while the balance's first-run
# glow still pulses (an animation: it draws every frame), and in room 1 at rest once the balance has
# been tapped (the store opened and closed with the back key). Prints each figure as a share of one core.
#
#   tools/idle_cpu.sh [--game build/lumivale] [--seconds 10] [--shots DIR]
set -eu

GAME=build/lumivale
SECONDS_IDLE=10
SHOTS=
while [ $# -gt 0 ]; do
    case "$1" in
        --game) GAME=$2; shift 2 ;;
        --seconds) SECONDS_IDLE=$2; shift 2 ;;
        --shots) SHOTS=$2; shift 2 ;;
        *) echo "usage: $0 [--game PATH] [--seconds N] [--shots DIR]" >&2; exit 2 ;;
    esac
done
[ -x "$GAME" ] || { echo "idle_cpu: no game at $GAME (build it first)" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "idle_cpu: Xvfb is not installed" >&2; exit 2; }
command -v xdotool >/dev/null || { echo "idle_cpu: xdotool is not installed" >&2; exit 2; }

WORK=$(mktemp -d)
XVFB_PID=
GAME_PID=
cleanup() {
    [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null && wait "$GAME_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

# A display number nobody uses.
DISPLAY_NUM=
for n in $(seq 140 199); do
    if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then DISPLAY_NUM=$n; break; fi
done
[ -n "$DISPLAY_NUM" ] || { echo "idle_cpu: no free X display number" >&2; exit 1; }
Xvfb ":$DISPLAY_NUM" -screen 0 720x1280x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
export DISPLAY=":$DISPLAY_NUM"
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

HOME="$WORK" SDL_AUDIODRIVER=dummy "$GAME" --data-dir "$WORK/data" >"$WORK/game.log" 2>&1 &
GAME_PID=$!
WINDOW=
for _ in $(seq 100); do
    WINDOW=$(xdotool search --name '^Lumivale' 2>/dev/null | head -n 1) || true
    [ -n "$WINDOW" ] && break
    sleep 0.1
done
[ -n "$WINDOW" ] || { echo "idle_cpu: the game opened no window" >&2; cat "$WORK/game.log" >&2; exit 1; }

# Taps at logical 540x960 positions; the window opens at that size on this display.
tap() {
    xdotool mousemove --window "$WINDOW" "$1" "$2" mousedown 1
    sleep 0.08
    xdotool mouseup 1
}
shot() {
    [ -n "$SHOTS" ] || return 0
    mkdir -p "$SHOTS"
    xdotool key --window "$WINDOW" F12
    sleep 0.5
    for f in "$WORK"/data/lumivale-*.png; do [ -e "$f" ] && mv "$f" "$SHOTS/$1.png"; done
}
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$GAME_PID/stat"; }
measure() {
    t0=$(cpu_ticks)
    sleep "$SECONDS_IDLE"
    t1=$(cpu_ticks)
    awk -v d=$((t1 - t0)) -v hz="$(getconf CLK_TCK)" -v s="$SECONDS_IDLE" -v what="$1" \
        'BEGIN { printf "%-10s %5.1f%% of one core (%d ticks in %s s)\n", what, 100 * d / (hz * s), d, s }'
}

sleep 3
tap 270 608   # the consent screen's Accept
sleep 3
shot menu
sleep 2
measure menu
tap 270 412   # Continue
sleep 5
shot room1-glow
sleep 1
measure room1-glow
tap 462 52    # the coin balance: the store opens and the glow is gone for good
sleep 2
shot store
xdotool key --window "$WINDOW" Escape
sleep 3
shot room1
sleep 1
measure room1
