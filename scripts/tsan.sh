#!/usr/bin/env bash
# The thread checks: builds, in ./build-tsan (ThreadSanitizer, RD_SANITIZE=thread),
# only the test programs of the reactive library, the platform, the engine and
# the worker roads of the library and the reader, runs their tests, and fails
# when a report names our code. Qt and the system libraries are not
# instrumented: a report none of whose frames is in our sources (src/, tests/)
# is theirs alone and is only counted. The reports stay in build-tsan/reports.
# Extra arguments go to ctest.
#   scripts/tsan.sh [ctest arguments]
set -euo pipefail
source "$(dirname "$0")/setup.sh"

programs=(rx_tests platform_tests engine_tests engine_pageview_tests library_model_tests
  library_coordinator_tests library_info_tests reader_core_tests)
export RD_BUILD="${RD_TSAN_BUILD:-$RD_ROOT/build-tsan}"
export RD_SANITIZE=thread
export RD_TARGETS="${programs[*]}"
reports="$RD_BUILD/reports"
rm -rf "$reports"
mkdir -p "$reports"
# Reports go to files and do not fail a test by themselves: the check below
# decides, from their frames.
export TSAN_OPTIONS="${TSAN_OPTIONS:-exitcode=0:log_path=$reports/tsan}"
labels="^($(IFS='|'; echo "${programs[*]}"))\$"
"$RD_ROOT/test.sh" -L "$labels" "$@"

shopt -s nullglob
files=("$reports"/tsan.*)
if [ "${#files[@]}" -eq 0 ]; then
  echo "ThreadSanitizer: no reports"
  exit 0
fi
awk '
  /WARNING: ThreadSanitizer:/ { inside = 1; ours = 0; text = FILENAME ":\n" $0 "\n"; next }
  inside { text = text $0 "\n" }
  inside && /^ *#[0-9]+ / && ($0 ~ /[ (\/.]src\// || $0 ~ /[ (\/.]tests\//) && $0 !~ /\/usr\// { ours = 1 }
  inside && /^SUMMARY: ThreadSanitizer/ {
    inside = 0
    if (ours) { found++; printf "%s\n", text } else { others++ }
  }
  END {
    printf "ThreadSanitizer: %d report(s) in our code, %d in Qt or system libraries alone\n", found, others
    exit found > 0
  }' "${files[@]}"
