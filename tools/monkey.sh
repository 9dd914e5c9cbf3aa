#!/bin/bash
# The monkey test's long mode: SEEDS seeds (default 20) of EVENTS random events each (default 100000),
# spread over the menu and every shipped room, in the normal build folder.
#   tools/monkey.sh [SEEDS] [EVENTS]
set -euo pipefail
cd "$(dirname "$0")/.."
seeds=${1:-20}
events=${2:-100000}
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" --target lumi_tests
start=$(date +%s)
LUMI_MONKEY_SEEDS=$seeds LUMI_MONKEY_EVENTS=$events SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy \
  build/lumi_tests --gtest_filter='Monkey.*'
echo "monkey: $seeds seeds x $events events in $(($(date +%s) - start)) s"
