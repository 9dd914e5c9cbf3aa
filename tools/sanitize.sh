#!/bin/bash
# Builds the game and its tests with sanitizers in a build folder of their own and runs the whole test
# suite there (every play script included: they run inside the test binary), then every game play
# script once more through the game binary itself.
#   tools/sanitize.sh            AddressSanitizer + UBSan in build-asan
#   tools/sanitize.sh thread     ThreadSanitizer in build-tsan
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-address,undefined}
case "$kind" in
  address,undefined) dir=build-asan ;;
  thread) dir=build-tsan ;;
  *) echo "usage: tools/sanitize.sh [thread]" >&2; exit 2 ;;
esac
jobs=$(nproc)
supp="$PWD/tools/sanitizers"
start=$(date +%s)
cmake -S . -B "$dir" -DLUMI_WERROR=ON -DLUMI_SANITIZE="$kind"
cmake --build "$dir" -j"$jobs"
built=$(date +%s)

# SDL's libraries have no frame pointers; the slow unwinder sees through them to the suppressed frame.
export ASAN_OPTIONS=fast_unwind_on_malloc=0:detect_stack_use_after_return=1:strict_init_order=1
export LSAN_OPTIONS=suppressions=$supp/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=suppressions=$supp/tsan.supp:halt_on_error=1:second_deadlock_stack=1
# The window input test runs after the headless scripts, with the window's own sanitizer settings.
ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout 900 -E '^window_real_input$'

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
for script in tests/play/flow/*.play tests/play/rooms/*.play; do
  rm -rf "$data/d"
  echo "+ $dir/lumivale --headless --script $script"
  SDL_AUDIODRIVER=dummy LUMI_RASTER_CACHE=off "$dir/lumivale" --headless --data-dir "$data/d" --out "$data/out" --script "$script" >/dev/null
done
scripts=$(date +%s)

# The every-room flow in a real window under a virtual display: the window, its renderer and the
# system libraries behind them (X11, D-Bus) run under the sanitizers too, and must end clean.
if [ "$kind" = address,undefined ]; then
  if command -v xvfb-run >/dev/null; then
    rm -rf "$data/d"
    echo "+ xvfb-run $dir/lumivale --fast --script tests/play/flow/every_room.play"
    # The default (fast) unwinder here: the slow one deadlocks on libgcc's unwind lock once the window's
    # libraries load, and the D-Bus suppression needs only the first frame. The software GL driver is
    # kept loaded to the end: unloaded before LeakSanitizer looks, what its globals still hold would
    # read as leaks of an unknown module.
    preload=$(gcc -print-file-name=libasan.so)
    for gl in /usr/lib/*/dri/swrast_dri.so; do [ -e "$gl" ] && preload="$preload $gl"; done
    ASAN_OPTIONS=${ASAN_OPTIONS/fast_unwind_on_malloc=0:/} SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 720x1280x24" \
      env LD_PRELOAD="$preload" "$dir/lumivale" --fast --data-dir "$data/d" --out "$data/out" \
      --script tests/play/flow/every_room.play >/dev/null
    # Real pointer events from outside the game, the same settings (its own virtual display).
    echo "+ tools/window_input_test.sh --game $dir/lumivale"
    ASAN_OPTIONS=${ASAN_OPTIONS/fast_unwind_on_malloc=0:/} LUMI_GAME_PRELOAD="$preload" LUMI_RASTER_CACHE=off \
      tools/window_input_test.sh --game "$dir/lumivale"
  else
    echo "sanitize: xvfb-run is not installed (tools/deps.sh installs it); the window session is skipped" >&2
    exit 1
  fi
fi
end=$(date +%s)
echo "sanitize ($kind): build $((built - start)) s, tests and scripts $((scripts - built)) s, window session $((end - scripts)) s"
