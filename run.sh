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
# Development setting: RD_GENERATED_BOOKS=N gives the demo account a library
# of N books, in a profile of its own under the build folder (see README).
if [ -n "${RD_GENERATED_BOOKS:-}" ]; then
  if ! [[ "$RD_GENERATED_BOOKS" =~ ^[1-9][0-9]{0,5}$ ]]; then
    echo "RD_GENERATED_BOOKS must be a number of books (1 to 999999)." >&2
    exit 2
  fi
  generated="$RD_BUILD/generated-library-$RD_GENERATED_BOOKS"
  if [ ! -f "$generated/catalogue/books.json" ]; then
    "$RD_BUILD/resources/demo/rd_grown_catalogue" "$RD_BUILD/catalogue/demo" "$generated/catalogue" \
      "$RD_GENERATED_BOOKS"
  fi
  export XDG_CONFIG_HOME="$generated/config" XDG_DATA_HOME="$generated/data" XDG_CACHE_HOME="$generated/cache"
  settings="$XDG_CONFIG_HOME/reading-desk/com.example.readingdesk.json"
  if [ ! -f "$settings" ]; then
    mkdir -p "$(dirname "$settings")"
    printf '{ "CatalogueFolder": "%s" }\n' "$generated/catalogue" > "$settings"
  fi
fi
exec "$RD_BUILD/src/app/reading-desk" "$@"
