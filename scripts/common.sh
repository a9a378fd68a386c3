# Shared by the project's scripts: system packages and the build.
# shellcheck shell=bash

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

say() { printf 'parvona: %s\n' "$*" >&2; }
die() { say "$*"; exit 1; }

# The Debian packages a build needs; scripts add their own.
BUILD_PACKAGES=(cmake g++ make pkg-config libsdl1.2-dev libsdl-mixer1.2-dev libsamplerate0-dev)

# Installs whichever of the named Debian packages are missing (through sudo
# when not root); does nothing when all are there.
ensure_packages() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || die "missing packages (${missing[*]}) and no sudo to install them; install them as root"
    sudo=(sudo)
  fi
  say "installing ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq ||
    die "apt-get update failed; check the network or the package sources"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" ||
    die "could not install ${missing[*]}"
}

jobs() { nproc 2>/dev/null || echo 2; }

# build_tree DIR [cmake options...]: configure and build everything in DIR.
build_tree() {
  local dir="$1"
  shift
  cmake -S "$ROOT" -B "$ROOT/$dir" "$@" >/dev/null || die "cmake could not configure $dir"
  cmake --build "$ROOT/$dir" -j "$(jobs)" || die "the build in $dir failed"
}

# build_game: just the game, in build/, whatever else that tree is set up for.
build_game() {
  cmake -S "$ROOT" -B "$ROOT/build" >/dev/null || die "cmake could not configure build"
  cmake --build "$ROOT/build" -j "$(jobs)" --target parvona || die "the game's build failed"
}

# start_xvfb: starts a private Xvfb on a display it picks itself (-displayfd, so
# two runs never take the same number) and waits until it accepts clients.
# Sets XVFB_PID and XVFB_DISPLAY (":N"); the caller kills XVFB_PID when done.
start_xvfb() {
  local numfile
  numfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$numfile" >/dev/null 2>&1 &
  XVFB_PID=$!
  local n="" _
  for _ in $(seq 1 300); do
    n=$(tr -dc '0-9' <"$numfile")
    [ -n "$n" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$numfile"
  [ -n "$n" ] || die "Xvfb did not start"
  XVFB_DISPLAY=":$n"
}
