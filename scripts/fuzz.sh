#!/usr/bin/env bash
# Builds the book-opening fuzzer with Clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in ./build-fuzz and runs it, seeded from the
# test-book generator. With a number of seconds it stops after that long;
# without, it runs until interrupted. Findings go to build-fuzz/fuzz/findings,
# the growing corpus to build-fuzz/fuzz/corpus.
#   scripts/fuzz.sh [seconds]
set -euo pipefail
source "$(dirname "$0")/setup.sh"
rd_install_packages

seconds="${1:-0}"
build="${RD_FUZZ_BUILD:-$RD_ROOT/build-fuzz}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$RD_ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++-14 -DRD_FUZZ=ON
fi
cmake --build "$build" -j "$(rd_jobs)" --target fuzz_epub_open fuzz_epub_seeds

work="$build/fuzz"
mkdir -p "$work/seeds" "$work/corpus" "$work/findings"
QT_QPA_PLATFORM=offscreen "$work/fuzz_epub_seeds" "$work/seeds"

options=(-max_len=131072 -timeout=20 -rss_limit_mb=2048 -artifact_prefix="$work/findings/")
if [ "$seconds" -gt 0 ]; then
  options+=(-max_total_time="$seconds")
fi
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
exec "$work/fuzz_epub_open" "${options[@]}" "$work/corpus" "$work/seeds"
