#!/usr/bin/env bash
# Builds the application and starts it on its embedded demo book service.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
rd_install_packages
rd_build

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "There is no display to show the application on."
  echo "Start it under a virtual display instead:  xvfb-run -a ./run.sh"
  exit 1
fi
# Window placement needs X11; under Wayland run through XWayland.
if [ -n "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  export QT_QPA_PLATFORM=xcb
fi
exec "$RD_BUILD/src/app/reading-desk" "$@"
