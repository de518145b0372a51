#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (only those that
# are missing), then configures and builds in ./build. Sourced by run.sh and
# test.sh.
set -euo pipefail

RD_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
RD_BUILD="${RD_BUILD:-$RD_ROOT/build}"

RD_PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache git
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-declarative-dev qt6-speech-dev qt6-speech-flite-plugin
  qt6-webengine-dev
  libgl-dev libsqlite3-dev libzip-dev zlib1g-dev libspdlog-dev libfmt-dev libsecret-1-dev gnome-keyring dbus
  libgtest-dev libgmock-dev
  xvfb xauth xdg-utils desktop-file-utils
  openbox xdotool x11-utils imagemagick python3 python3-gi gir1.2-atspi-2.0 at-spi2-core
  fonts-dejavu-core fonts-wqy-microhei
  qt6-pdf-dev fonts-liberation2 fonts-urw-base35 fonts-opendyslexic fonts-kacst-one
  clang-14 libclang-rt-14-dev lld
  wordnet-base
  qt6-image-formats-plugins
  libhyphen-dev hyphen-en-us hyphen-de hyphen-fr libfontconfig-dev
)

rd_missing_packages() {
  local missing=()
  for p in "${RD_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  echo "${missing[@]:-}"
}

rd_install_packages() {
  local missing
  missing="$(rd_missing_packages)"
  [ -z "$missing" ] && return 0
  echo "Installing missing packages: $missing"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo="sudo"
    else
      echo "These packages are missing and this user cannot install them:" >&2
      echo "  $missing" >&2
      echo "Run as root:  apt-get update && apt-get install -y $missing" >&2
      exit 1
    fi
  fi
  # shellcheck disable=SC2086
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  # shellcheck disable=SC2086
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
}

# RD_JOBS caps parallel compile jobs (all cores by default). ccache, when
# installed, is shared between checkouts: paths are taken relative to the root.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$RD_ROOT}"
# Debug builds would otherwise hash the build directory and miss across
# checkouts; the debug info then names the first checkout that built an object.
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"

rd_jobs() {
  echo "${RD_JOBS:-$(nproc 2>/dev/null || echo 4)}"
}

rd_build() {
  local jobs
  jobs="$(rd_jobs)"
  if [ ! -f "$RD_BUILD/build.ninja" ]; then
    # RD_SANITIZE=1 makes a sanitizer build, RD_SANITIZE=thread a
    # ThreadSanitizer build (give each a folder of its own).
    cmake -S "$RD_ROOT" -B "$RD_BUILD" -G Ninja -DCMAKE_BUILD_TYPE="${RD_BUILD_TYPE:-Debug}" \
      -DRD_SANITIZE="$([ "${RD_SANITIZE:-0}" = 1 ] && echo ON || echo OFF)" \
      -DRD_TSAN="$([ "${RD_SANITIZE:-0}" = thread ] && echo ON || echo OFF)"
  fi
  # RD_TARGETS (space-separated) builds only those targets.
  # shellcheck disable=SC2086
  cmake --build "$RD_BUILD" -j "$jobs" ${RD_TARGETS:+--target $RD_TARGETS}
}
