#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what the desktop gets:
# a desktop entry that desktop-file-validate accepts without a single remark,
# and its icon in the hicolor theme at every size.
# Usage: check_desktop_entry.sh <build folder> <bundle identifier> <sizes...>
set -euo pipefail
build=$1 id=$2
shift 2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
entry="$prefix/share/applications/$id.desktop"
[ -f "$entry" ] || { echo "no desktop entry at $entry"; exit 1; }
remarks=$(desktop-file-validate "$entry" 2>&1 || true)
[ -z "$remarks" ] || { echo "$remarks"; exit 1; }
# Docks tie the windows to the entry by their WM_CLASS, which is the
# application name.
wmclass=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ "$wmclass" = "reading-desk" ] || { echo "StartupWMClass=$wmclass, expected reading-desk"; exit 1; }
icon=$(sed -n 's/^Icon=//p' "$entry")
[ "$icon" = "$id" ] || { echo "Icon=$icon, expected $id"; exit 1; }
for size in "$@"; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png"
  [ -s "$png" ] || { echo "missing $png"; exit 1; }
  # The PNG header's width and height.
  dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
  [ "$dims" = "${size}x${size}" ] || { echo "$png is $dims"; exit 1; }
done
[ -s "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || { echo "no scalable icon"; exit 1; }
echo "desktop entry and icons in place"
