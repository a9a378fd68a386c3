#!/usr/bin/env bash
# `cmake --install` into a scratch prefix lays out the Debian games tree, and the
# launcher, started from /, runs the game from its data folder and passes the
# game's exit status through; with --data DIR it plays a mod and, when the mod cannot
# start, runs parvona-check, which names the installed guide. Usage: install_test.sh CMAKE BUILD_DIR
set -euo pipefail
cmake=$1
build=$2
work=$(mktemp -d /tmp/parvona-install-XXXXXX)
game=""
mod=""
cleanup() {
  if [ -n "$game" ]; then kill -TERM "$game" 2>/dev/null || true; fi
  rm -rf "$work" "$mod"
}
trap cleanup EXIT
fail() {
  echo "install test: $*" >&2
  exit 1
}

"$cmake" --install "$build" --prefix "$work" >/dev/null || fail "cmake --install failed"

expected="games/parvona
games/parvona-check
games/parvona-online
games/parvona-server
games/parvona-trace
lib/games/parvona/parvona
lib/systemd/system/parvona-server.service
lib/systemd/system/parvona-server@.service
share/games/parvona/data/online/status-font.bmp
share/applications/io.github.parvona.parvona.desktop
share/doc/parvona/README.md.gz
share/doc/parvona/changelog.gz
share/doc/parvona/copyright
share/doc/parvona/modding.md.gz"
for f in andar.wav cabezazo.wav comienzo.wav fallo.wav fallo2.wav fintiempo.wav fondoA.bmp fondoB.bmp \
  fuente.bmp pelota.bmp personaje_1.bmp personaje_2.bmp; do
  expected+=$'\n'"share/games/parvona/data/$f"
done
for size in 128 256 32 48 64; do expected+=$'\n'"share/icons/hicolor/${size}x${size}/apps/parvona.png"; done
expected+=$'\n'"share/man/man6/parvona-online.6.gz"$'\n'"share/man/man6/parvona-server.6.gz"
expected+=$'\n'"share/man/man6/parvona-check.6.gz"$'\n'"share/man/man6/parvona-trace.6.gz"$'\n'"share/man/man6/parvona.6.gz"
expected+=$'\n'"share/metainfo/io.github.parvona.parvona.metainfo.xml"
actual=$(cd "$work" && find . -type f | sed 's#^\./##' | LC_ALL=C sort)
expected=$(LC_ALL=C sort <<<"$expected")
[ "$actual" = "$expected" ] || fail "installed files differ:"$'\n'"$(diff <(echo "$expected") <(echo "$actual"))"
for f in games/parvona games/parvona-check games/parvona-online games/parvona-server games/parvona-trace \
  lib/games/parvona/parvona; do
  [ -x "$work/$f" ] || fail "$f is not executable"
done
[ -z "$(cd "$work" && find . -type f -perm /111 ! -path './games/*' ! -path ./lib/games/parvona/parvona)" ] ||
  fail "data files are executable"

# The manual page points to the checker; the menu entry names the window's class (SDL's, the
# program's name), so that a dock shows the entry's icon for the window.
gzip -dc "$work/share/man/man6/parvona.6.gz" | sed -n '/^\.SH SEE ALSO/,$p' >"$work/see-also"
grep -qF '.BR parvona\-check (6)' "$work/see-also" || fail "man 6 parvona: SEE ALSO does not name parvona-check(6)"
grep -qx 'StartupWMClass=parvona' "$work/share/applications/io.github.parvona.parvona.desktop" ||
  fail "the desktop entry has no StartupWMClass=parvona"
rm "$work/see-also"

# A mod for the launcher's --data, as the installed data was.
mod="$(dirname "$work")/$(basename "$work")-my mod"
mkdir -p "$mod"
cp -r "$work/share/games/parvona/data" "$mod/"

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

# The launcher with --data DIR plays a mod: DIR holds its own data/.
(cd / && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy exec "$work/games/parvona" --data "$mod") &
game=$!
in_mod=0
for _ in $(seq 1 300); do
  kill -0 "$game" 2>/dev/null || break
  # (a process may end while awk reads the table)
  child=$(awk -v parent="$game" '$4 == parent {print $1}' /proc/[0-9]*/stat 2>/dev/null | head -1 || true)
  if [ -n "$child" ] && [ "$(readlink "/proc/$child/cwd")" = "$mod" ] &&
    [ "$(ls "/proc/$child/task" 2>/dev/null | wc -l)" -ge 2 ]; then
    in_mod=1
    break
  fi
  sleep 0.1
done
[ "$in_mod" = 1 ] || fail "parvona --data did not run the game in the mod's folder"
kill -TERM "$game"
status=0
wait "$game" || status=$?
game=""
[ "$status" = 0 ] || fail "quitting a mod gave status $status through the launcher, not 0"
# A mod the game cannot start with: status 1, and parvona-check says why, naming the installed guide.
rm "$mod/data/pelota.bmp"
status=0
out=$(cd / && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$work/games/parvona" --data "$mod" 2>&1) || status=$?
[ "$status" = 1 ] || fail "a mod without its ball gave status $status through the launcher, not 1"
grep -qF "data/pelota.bmp: missing; put one there: $work/share/doc/parvona/modding.md.gz says what it holds" \
  <<<"$out" || fail "parvona --data did not run parvona-check, or it does not name the installed guide:"$'\n'"$out"
grep -qF "parvona-check: the game will not start: it needs data/pelota.bmp" <<<"$out" ||
  fail "parvona-check's summary is missing:"$'\n'"$out"
status=0
"$work/games/parvona" --data "$work/no such folder" 2>/dev/null || status=$?
[ "$status" = 2 ] || fail "--data with no such folder gave status $status, not 2"

for tool in parvona-trace parvona-check; do
  "$work/games/$tool" --version | grep -qx "$tool [0-9.]*" || fail "$tool --version"
done
# The launcher hands --host and --join to parvona-online, which answers a bad code itself.
status=0
out=$(cd / && "$work/games/parvona" --join NOT-A-CODE 2>&1) || status=$?
[ "$status" = 2 ] || fail "parvona --join with a bad code gave status $status, not 2"
grep -qF "parvona-online: not a room code: NOT-A-CODE" <<<"$out" || fail "parvona --join did not reach parvona-online:"$'\n'"$out"
# The server's unit is installed, names the installed server and enables nothing by itself.
grep -qE '^ExecStart=/.*/games/parvona-server \$PARVONA_SERVER_ARGS$' "$work/lib/systemd/system/parvona-server.service" ||
  fail "the server's unit does not start the installed parvona-server"
# The template for one shard per instance starts the installed server too.
grep -qE "^ExecStart=/bin/sh -c 'exec /.*/games/parvona-server --shard " "$work/lib/systemd/system/parvona-server@.service" ||
  fail "the shards' unit does not start the installed parvona-server"

echo "install test: layout, launcher from / and with --data, statuses 0 and 1 passed through, parvona-check on a mod, --join to parvona-online, the server's units"
