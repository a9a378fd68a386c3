#!/usr/bin/env bash
# `cmake --install` into a scratch prefix lays out the Debian games tree, and the
# launcher, started from /, runs the game from its data folder and passes the
# game's exit status through. Usage: install_test.sh CMAKE BUILD_DIR
set -euo pipefail
cmake=$1
build=$2
work=$(mktemp -d /tmp/parvona-install-XXXXXX)
game=""
cleanup() {
  if [ -n "$game" ]; then kill -TERM "$game" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "install test: $*" >&2
  exit 1
}

"$cmake" --install "$build" --prefix "$work" >/dev/null || fail "cmake --install failed"

expected="games/parvona
games/parvona-check
games/parvona-trace
lib/games/parvona/parvona
share/applications/io.github.parvona.parvona.desktop
share/doc/parvona/changelog.gz
share/doc/parvona/copyright"
for f in andar.wav cabezazo.wav comienzo.wav fallo.wav fallo2.wav fintiempo.wav fondoA.bmp fondoB.bmp \
  fuente.bmp pelota.bmp personaje_1.bmp personaje_2.bmp; do
  expected+=$'\n'"share/games/parvona/data/$f"
done
for size in 128 256 32 48 64; do expected+=$'\n'"share/icons/hicolor/${size}x${size}/apps/parvona.png"; done
expected+=$'\n'"share/man/man6/parvona-check.6.gz"$'\n'"share/man/man6/parvona-trace.6.gz"$'\n'"share/man/man6/parvona.6.gz"
expected+=$'\n'"share/metainfo/io.github.parvona.parvona.metainfo.xml"
actual=$(cd "$work" && find . -type f | sed 's#^\./##' | LC_ALL=C sort)
expected=$(LC_ALL=C sort <<<"$expected")
[ "$actual" = "$expected" ] || fail "installed files differ:"$'\n'"$(diff <(echo "$expected") <(echo "$actual"))"
for f in games/parvona games/parvona-check games/parvona-trace lib/games/parvona/parvona; do
  [ -x "$work/$f" ] || fail "$f is not executable"
done
[ -z "$(cd "$work" && find . -type f -perm /111 ! -path './games/*' ! -path ./lib/games/parvona/parvona)" ] ||
  fail "data files are executable"

# The launcher, started from /, runs the game in the data folder until SDL turns SIGTERM into a quit.
(cd / && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy exec "$work/games/parvona") &
game=$!
started=0
for _ in $(seq 1 300); do
  kill -0 "$game" 2>/dev/null || break
  # Audio's thread is up: start-up is over.
  if [ "$(ls "/proc/$game/task" 2>/dev/null | wc -l)" -ge 2 ]; then
    started=1
    break
  fi
  sleep 0.1
done
[ "$started" = 1 ] || fail "the installed game did not start"
[ "$(readlink "/proc/$game/cwd")" = "$work/share/games/parvona" ] || fail "the game does not run in its data folder"
[ "$(readlink "/proc/$game/exe")" = "$work/lib/games/parvona/parvona" ] || fail "the launcher did not hand over to the game"
kill -TERM "$game"
status=0
wait "$game" || status=$?
game=""
[ "$status" = 0 ] || fail "quitting gave status $status through the launcher, not 0"

# The installed check tool, run where the game runs, finds every file usable.
(cd "$work/share/games/parvona" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$work/games/parvona-check" >/dev/null) ||
  fail "parvona-check does not pass the installed data"

# A start-up failure's status comes through too.
rm "$work/share/games/parvona/data/fondoA.bmp"
status=0
(cd / && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$work/games/parvona") || status=$?
[ "$status" = 1 ] || fail "a missing bitmap gave status $status through the launcher, not 1"

for tool in parvona-trace parvona-check; do
  "$work/games/$tool" --version | grep -qx "$tool [0-9.]*" || fail "$tool --version"
done
echo "install test: layout, launcher from /, statuses 0 and 1 passed through"
