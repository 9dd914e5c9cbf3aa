#!/bin/bash
# The long form of the kill test that CTest runs: the real game killed (SIGKILL) again and again over the
# every-room flow, rooms 1 to 100, a third of the kills aimed at saves caught mid-write, checking after
# each one that nothing saved was lost (settings, progress across restarts, the push player id).
#   tools/kill_campaign.sh [KILLS] [BUILD]     10,000 kills in build/ by default
set -euo pipefail
cd "$(dirname "$0")/.."
kills=${1:-10000}
build=${2:-build}
[ -x "$build/lumi_tests" ] || { echo "kill_campaign: build $build first" >&2; exit 2; }
start=$(date +%s)
LUMI_KILLS=$kills "$build/lumi_tests" --gtest_filter=RealGame.KilledAgainAndAgainWhileSolvingRoomsItKeepsEverySave
echo "kill_campaign: $kills kills in $(( $(date +%s) - start )) s"
