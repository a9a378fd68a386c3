# Shared by the project's scripts: messages, system packages, the build and Xvfb.
# shellcheck shell=bash

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

say() { printf 'parvona: %s\n' "$*" >&2; }
die() { say "$*"; exit 1; }

# The Debian packages a build needs; scripts add their own.
BUILD_PACKAGES=(cmake g++ make pkg-config libsdl1.2-dev libsdl-mixer1.2-dev libsamplerate0-dev libwebsockets-dev)

# as_root COMMAND...: runs COMMAND as root, through sudo when not root.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  else
    command -v sudo >/dev/null || die "$1 needs root: run as root or install sudo"
    sudo "$@"
  fi
}

# apt_get ARGS...: apt-get as root that waits for other package managers instead of
# failing. DPkg::Lock::Timeout covers dpkg's locks only: apt 2.6 does not wait for the
# package lists' lock (apt-get update) or the archives' lock, so a failure on a lock is
# retried for up to the same ten minutes. Prints apt's errors only when it gives up.
apt_get() {
  local err deadline=$((SECONDS + 600)) waiting=0
  err=$(mktemp)
  until as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@" 2>"$err"; do
    if ! grep -q 'Could not get lock' "$err" || [ "$SECONDS" -ge "$deadline" ]; then
      cat "$err" >&2
      rm -f "$err"
      return 1
    fi
    [ "$waiting" -eq 1 ] || say "waiting for another package manager to finish ($(grep -m1 'Could not get lock' "$err" | sed 's/^E: //'))"
    waiting=1
    sleep 5
  done
  rm -f "$err"
}

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

# Installs whichever of the named Debian packages are missing; does nothing when all are
# there. The package lists are updated only when the install fails without them.
ensure_packages() {
  local missing=() p
  for p in "$@"; do installed "$p" || missing+=("$p"); done
  [ ${#missing[@]} -eq 0 ] && return 0
  say "installing ${missing[*]}"
  apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null && return 0
  say "updating the package lists and trying again"
  apt_get update -qq || die "apt-get update failed; check the network or the package sources"
  apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null || die "could not install ${missing[*]}"
}

build_jobs() { nproc 2>/dev/null || echo 2; }

# ccache, where it is installed (scripts/test installs it), for every build tree a script
# configures: a tree made again, another preset of the same sources or a fresh copy of the
# repository compiles only what changed. Paths under this copy's root are hashed relative to the
# build folder, and the build folder itself is not hashed, so that scripts/check-play's copy
# elsewhere hits the same entries. Depend mode hashes the files the compiler's own dependency
# list names instead of running the preprocessor first: an empty cache then costs nothing
# (measured: a cold build of the default tree 182 s, 180 s without ccache, 196 s in ccache's
# usual mode). CMake reads the launcher when it first configures a tree.
# PARVONA_CCACHE=0 builds without it.
use_ccache() {
  if command -v ccache >/dev/null && [ "${PARVONA_CCACHE:-1}" != 0 ]; then
    export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
    export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1
  fi
}
use_ccache

# The build trees are the presets of CMakePresets.json (default: build/, asan: build-asan/,
# bench, fuzz, device: build-arm/); cmake and ctest read the presets from $ROOT.
# Scripts may run side by side (scripts/test does): one cmake at a time configures or builds a
# preset's tree, the others wait for it (flock on a file of .cache/locks).
# locked PRESET COMMAND...
locked() {
  local preset="$1"
  shift
  mkdir -p "$ROOT/.cache/locks"
  flock "$ROOT/.cache/locks/$preset" "$@"
}

# configure_preset PRESET [cmake options...]
configure_preset() {
  local preset="$1"
  shift
  (cd "$ROOT" && locked "$preset" cmake --preset "$preset" "$@" >/dev/null) || die "cmake could not configure the $preset preset"
}

# build_preset PRESET [cmake --build options, e.g. --target T]
build_preset() {
  local preset="$1"
  shift
  (cd "$ROOT" && locked "$preset" cmake --build --preset "$preset" -j "$(build_jobs)" "$@") ||
    die "the build of the $preset preset failed"
}

# build_tree PRESET [cmake options...]: configure and build everything of PRESET.
build_tree() {
  configure_preset "$@"
  build_preset "$1"
}

# build_game: just the game, in build/, whatever else that tree is set up for.
build_game() {
  configure_preset default
  build_preset default --target parvona
}

# trace_args SCRIPT: the parvona-trace options a trace script asks for. They are on the
# script's first line, written "# args: --mode twoplayer --ticks 2000"; a later line of
# that form is an ordinary comment. tests/trace/check_golden.cmake follows the same rule.
trace_args() {
  sed -n '1s/^# args://p' "$1"
}

# start_xvfb [WxH]: starts a private Xvfb (1024x768 unless given) on a display it picks itself
# (-displayfd, so two runs never take the same number) and waits until it accepts clients.
# Sets XVFB_PID and XVFB_DISPLAY (":N"); the caller kills XVFB_PID when done.
# Scripts run side by side start X servers of their own, and two can race for one display:
# the loser names it, then exits. So the display counts once xdpyinfo (x11-utils) reaches it
# and the server is still ours; otherwise another try.
start_xvfb() {
  local size="${1:-1024x768}" numfile attempt n _
  numfile=$(mktemp)
  for attempt in 1 2 3 4 5; do
    : >"$numfile"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$numfile" >/dev/null 2>&1 &
    XVFB_PID=$!
    n=""
    for _ in $(seq 1 300); do
      n=$(tr -dc '0-9' <"$numfile")
      [ -n "$n" ] && break
      kill -0 "$XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    if [ -n "$n" ]; then
      sleep 0.2
      if kill -0 "$XVFB_PID" 2>/dev/null &&
        { ! command -v xdpyinfo >/dev/null || xdpyinfo -display ":$n" >/dev/null 2>&1; } &&
        kill -0 "$XVFB_PID" 2>/dev/null; then
        rm -f "$numfile"
        XVFB_DISPLAY=":$n"
        return 0
      fi
    fi
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
  done
  rm -f "$numfile"
  die "Xvfb did not start"
}
