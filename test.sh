#!/usr/bin/env bash
# Builds everything and runs all tests headless.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
rd_install_packages
rd_build
export QT_QPA_PLATFORM=offscreen
cd "$RD_BUILD"
ctest --output-on-failure -j "$(rd_jobs)" --timeout 300 "$@"
