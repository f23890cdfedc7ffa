# Shared by scripts/run and scripts/test: installs what the build needs and builds.
# shellcheck shell=bash

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# A command that ends a script under `set -e` names itself, with its file and line, so that a log
# says what failed, also inside functions and subshells.
set -E
trap 'echo "${BASH_SOURCE[0]##*/}:$LINENO: exit $? from: ${BASH_COMMAND:0:160}" >&2' ERR

# Debian packages the build, the tests and the window need.
PACKAGES=(
  cmake g++ ninja-build pkg-config
  qt6-base-dev qt6-svg-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth fonts-dejavu-core fonts-liberation desktop-file-utils
  opensp w3c-sgml-lib clang libclang-rt-14-dev xdotool
  appstream man-db dpkg-dev
  xdg-utils libglib2.0-bin librsvg2-bin file lintian
)

# The cross compiler for the Windows build, and makensis for its installer.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 nsis)

# install_missing_packages [packages...]   (default: PACKAGES)
install_missing_packages() {
  local wanted=("$@")
  [ ${#wanted[@]} -eq 0 ] && wanted=("${PACKAGES[@]}")
  local missing=()
  local package
  for package in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
}

# run_ctest DIR [ctest options...]
# Runs DIR's tests; afterwards each test that did not run is named with what it printed, which says
# why (ctest's own summary only names it). Returns ctest's status.
run_ctest() {
  local dir=$1
  shift
  local report="$dir/Testing/junit.xml"
  local status=0
  rm -f "$report"
  ctest --no-tests=error --test-dir "$dir" --output-on-failure --output-junit "$report" "$@" ||
    status=$?
  [ -f "$report" ] && awk '
    /<testcase / {
      name = $0
      sub(/.*<testcase name="/, "", name)
      sub(/".*/, "", name)
      skipped = /status="notrun"/
      output = 0
      if (skipped) print "skipped: " name
      next
    }
    skipped && /<system-out>/ { output = 1; sub(/.*<system-out>/, "") }
    skipped && output {
      ended = sub(/<\/system-out>.*/, "")
      # The lines of GoogleTest itself say nothing of the reason.
      gsub(/&lt;/, "<"); gsub(/&gt;/, ">"); gsub(/&quot;/, "\""); gsub(/&amp;/, "\\&")
      if ($0 != "" && $0 !~ /^(\[|Running main|Note: )/) print "    " $0
      if (ended) output = 0
    }' "$report"
  return $status
}

# configure_and_build DIR [cmake options...] [-- targets...]
configure_and_build() {
  local dir=$1
  shift
  local options=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    options+=("$1")
    shift
  done
  [ $# -gt 0 ] && shift
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  cmake -S "$ROOT" -B "$dir" -G Ninja -DQUILLPRESS_WERROR=ON "${options[@]}" >/dev/null
  cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
}
