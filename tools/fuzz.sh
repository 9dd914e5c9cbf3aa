#!/bin/bash
# Builds the libFuzzer targets of tests/fuzz with clang (ASan + UBSan, build-fuzz) and runs each for
# SECONDS (default 60), seeded with the shipped templates, settings-like files and play scripts. New
# inputs are kept in build-fuzz/corpus/TARGET, crashes in build-fuzz/crashes.
#   tools/fuzz.sh 3600                  an hour each
#   tools/fuzz.sh 20 fuzz_script        one target
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(fuzz_templates fuzz_settings fuzz_script)
dir=build-fuzz
CXX=${CXX:-clang++} cmake -S . -B "$dir" -DCMAKE_CXX_COMPILER="${CXX:-clang++}" -DLUMI_FUZZ=ON >/dev/null
cmake --build "$dir" -j"$(nproc)" --target "${targets[@]}"

seed() {  # seed TARGET: the shipped inputs it starts from
  local out="$dir/seeds/$1" i=0
  rm -rf "$out"
  mkdir -p "$out"
  case "$1" in
    fuzz_templates) for f in $(find resources -name '*.json' | sort); do cp "$f" "$out/$((i++)).json"; done ;;
    fuzz_script) for f in $(find tests/play -name '*.play' | sort); do cp "$f" "$out/$((i++)).play"; done ;;
    fuzz_settings)
      # The first byte picks what follows: settings.json alone (0), or its first half and then a backup
      # (1) or a set-aside copy (2) of the same length.
      printf '0{"LastOpenedRoomID": 4, "PlayerCoinsBalance": 60, "Room002State": 1, "Room003State": 1}\n' >"$out/main"
      printf '1{"PlayerCoinsBalance": 6{"LastOpenedRoomID": 3} ' >"$out/backup"
      printf '2{"LastOpenedRoomID": 9{"Room002State": 1}   ' >"$out/aside" ;;
  esac
}

export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS=suppressions=$PWD/tools/sanitizers/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$dir/crashes"
status=0
for t in "${targets[@]}"; do
  seed "$t"
  mkdir -p "$dir/corpus/$t"
  echo "+ $t for $seconds s"
  log="$dir/$t.log"
  if ! "$dir/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=65536 -close_fd_mask=3 \
      -artifact_prefix="$dir/crashes/$t-" "$dir/corpus/$t" "$dir/seeds/$t" >"$log" 2>&1; then
    status=1
    tail -n 60 "$log"
  fi
  # libFuzzer's last status line: how many inputs ran, how fast, how much was covered.
  grep -E '^#[0-9]+' "$log" | tail -n 1 | sed "s/^/$t: /"
done
exit $status
