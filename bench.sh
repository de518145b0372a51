#!/usr/bin/env bash
# Measures speed and memory in a Release build.
#
#   ./bench.sh                 lists the subjects
#   ./bench.sh <subject> [input...]
#
# Each subject is one program under bench/<subject>/ (target rd-bench-<subject>).
# It prints one JSON line per figure:
#   {"figure": "...", "value": N, "unit": "...", "floor": N, "floor_is": "..."}
# where the floor is a baseline measured in the same run on the same machine.
set -euo pipefail
# Standard output carries the report lines alone: the set-up and the build
# talk on standard error.
exec 3>&1 1>&2
source "$(dirname "$0")/scripts/setup.sh"
RD_BUILD="${RD_BENCH_BUILD:-$RD_ROOT/build-release}"
RD_BUILD_TYPE=Release
rd_install_packages

subjects=()
for d in "$RD_ROOT"/bench/*/; do
  [ -f "$d/CMakeLists.txt" ] && subjects+=("$(basename "$d")")
done

if [ $# -eq 0 ]; then
  echo "usage: ./bench.sh <subject> [input...]" >&3
  echo "subjects: ${subjects[*]:-none}" >&3
  exit 0
fi
subject="$1"
shift
if [[ ! " ${subjects[*]:-} " == *" $subject "* ]]; then
  echo "unknown subject: $subject (subjects: ${subjects[*]:-none})" >&2
  exit 2
fi
# Only the subject's program: a benchmark needs neither the application nor
# the tests.
if [ ! -f "$RD_BUILD/build.ninja" ]; then
  cmake -S "$RD_ROOT" -B "$RD_BUILD" -G Ninja -DCMAKE_BUILD_TYPE="$RD_BUILD_TYPE"
fi
cmake --build "$RD_BUILD" -j "$(rd_jobs)" --target "rd-bench-$subject"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
exec "$RD_BUILD/bench/$subject/rd-bench-$subject" "$@" 1>&3 3>&-
