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
ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout 900

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
for script in tests/play/flow/*.play tests/play/rooms/*.play; do
  rm -rf "$data/d"
  echo "+ $dir/lumivale --headless --script $script"
  SDL_AUDIODRIVER=dummy LUMI_RASTER_CACHE=off "$dir/lumivale" --headless --data-dir "$data/d" --out "$data/out" --script "$script" >/dev/null
done
end=$(date +%s)
echo "sanitize ($kind): build $((built - start)) s, tests and scripts $((end - built)) s"
