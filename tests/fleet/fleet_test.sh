#!/usr/bin/env bash
# Several parvona-server shards behind HAProxy, as scripts/fleet starts them on 127.0.0.1,
# played through the front by parvona-netbot's headless clients on a fast clock.
# Usage: fleet_test.sh CASE BUILD_DIR NETBOT
#   rooms_spread  thirty rooms land on all three shards, each room's players on one, hashes agree
#   shard_lost    a shard killed mid-play: its rooms end, the rest play on, new rooms go elsewhere
#   shard_drains  SIGTERM to a shard: no new rooms there, its rooms end at their match's end
#   prometheus    Prometheus scrapes the shards; its HTTP API counts the test's rooms
set -euo pipefail
case_name=$1 build=$2 bot=$3
root="$(cd "$(dirname "$0")/../.." && pwd)"

fail() { echo "FAIL: $*" >&2; exit 1; }
note() { echo "fleet: ${SECONDS} s: $*"; }
tools=(haproxy)
[ "$case_name" != prometheus ] || tools+=(prometheus)
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null ||
    fail "$tool is not installed: apt-get install $tool (scripts/test installs it)"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/parvona-fleet-test.XXXXXX")
fleet_pid="" bot_pids=()
cleanup() {
  local p
  for p in "${bot_pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
  # The fleet stops its shards, the front and Prometheus by their ids.
  [ -z "$fleet_pid" ] || kill -TERM "$fleet_pid" 2>/dev/null || true
  for p in "${bot_pids[@]}" $fleet_pid; do
    for _ in $(seq 100); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$p" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# until_true SECONDS COMMAND...: polls COMMAND every 0.1 s; false when the time is up.
until_true() {
  local tenths=$(($1 * 10)) i
  shift
  for ((i = 0; i < tenths; ++i)); do
    "$@" && return 0
    sleep 0.1
  done
  "$@"
}

# http PORT PATH [upgrade]: the answer to one GET on 127.0.0.1 (all of it; for a WebSocket
# upgrade, only its head), or nothing within 3 s.
http() {
  local request="GET $2 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
  [ "${3:-}" != upgrade ] || request="GET $2 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: Upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Protocol: parvona\r\n"
  { exec 3<>"/dev/tcp/127.0.0.1/$1"; } 2>/dev/null || return 0
  printf '%b\r\n' "$request" >&3
  if [ "${3:-}" = upgrade ]; then
    timeout 3 sed '/^\r$/q' <&3 || true
  else
    timeout 3 cat <&3 || true
  fi
  exec 3<&-
}
status_of() { http "$@" | head -n 1 | cut -d' ' -f2; }

# metric SHARD NAME: a shard's sample (the sum over its labels), from its own /metrics.
metric() {
  http "${metrics_port[$1]}" /metrics | awk -v n="$2" '$1 == n || index($1, n "{") == 1 { s += $2 } END { print s + 0 }'
}
playing_in_all() {
  local s total=0
  for s in "${letters[@]}"; do total=$((total + $(metric "$s" parvona_rooms_playing))); done
  echo "$total"
}
shard_log() { cat "$work/fleet/shard-$1.log"; }

# start_fleet N [prometheus]: scripts/fleet on a stretch of 16 ports of this test's own (the
# front, the shards, Prometheus on the last; their figures 1000 above), another stretch when one
# of them is taken. Sets front, letters, pid_of, metrics_port.
declare -A pid_of metrics_port
fleet_settled() { grep -q "^parvona: ready" "$work/fleet.out" || ! kill -0 "$fleet_pid" 2>/dev/null; }
start_fleet() {
  local n=$1 attempt base options
  for attempt in 1 2 3; do
    base=$((20000 + ($$ * 37 + attempt * 1601) % 600 * 16))
    options=()
    [ "${2:-}" != prometheus ] || options=(--prometheus $((base + 15)))
    rm -rf "$work/fleet"
    "$root/scripts/fleet" --servers "$n" --port "$base" --build "$build" --site "" --dir "$work/fleet" \
      "${options[@]}" -- --max-messages-per-second 3000 >"$work/fleet.out" 2>&1 &
    fleet_pid=$!
    until_true 60 fleet_settled || true
    grep -q "^parvona: ready" "$work/fleet.out" && break
    note "the fleet did not start on ports from $base: $(tail -n 3 "$work/fleet.out")"
    kill -TERM "$fleet_pid" 2>/dev/null || true
    wait "$fleet_pid" 2>/dev/null || true
    fleet_pid=""
  done
  [ -n "$fleet_pid" ] || fail "scripts/fleet did not start: $(cat "$work/fleet.out")"
  front=$base
  letters=()
  local line
  while read -r line; do
    [[ "$line" =~ ^parvona:\ shard\ (.):\ pid\ ([0-9]+),.*127\.0\.0\.1:([0-9]+)/metrics ]] || continue
    letters+=("${BASH_REMATCH[1]}")
    pid_of[${BASH_REMATCH[1]}]=${BASH_REMATCH[2]}
    metrics_port[${BASH_REMATCH[1]}]=${BASH_REMATCH[3]}
  done <"$work/fleet.out"
  [ ${#letters[@]} -eq "$n" ] || fail "scripts/fleet named ${#letters[@]} shards, not $n: $(cat "$work/fleet.out")"
  note "front on 127.0.0.1:$front, shards ${letters[*]}"
}

# start_bot NAME OPTIONS...: parvona-netbot through the front in the background, its output in
# $work/NAME.txt, its hashes in $work/NAME-hashes.
declare -A bot_pid
start_bot() {
  local name=$1
  shift
  mkdir -p "$work/$name-hashes"
  "$bot" --server "ws://127.0.0.1:$front/" --hashes "$work/$name-hashes" "$@" >"$work/$name.txt" 2>&1 &
  bot_pid[$name]=$!
  bot_pids+=($!)
}
# finish_bot NAME SECONDS: waits for it to end; bot_status is its exit status (124 when it had
# not ended in time, and was killed).
finish_bot() {
  local i
  bot_status=0
  for ((i = 0; i < $2 * 10; ++i)); do
    kill -0 "${bot_pid[$1]}" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "${bot_pid[$1]}" 2>/dev/null; then
    kill -KILL "${bot_pid[$1]}"
    bot_status=124
  fi
  wait "${bot_pid[$1]}" || bot_status=$?
}
# bot_field NAME ROOM SIDE FIELD: a field of one client's closing line.
bot_field() {
  sed -n "s/^client room=$2 side=$3 .*\<$4=\(\"[^\"]*\"\|[^ ]*\).*/\1/p" "$work/$1.txt" | tr -d '"'
}
room_codes() { sed -n 's/^client room=[0-9]* side=1 code=\([^ ]*\) .*/\1/p' "$work/$1.txt"; }
room_of_code() { sed -n "s/^client room=\([0-9]*\) side=1 code=$2 .*/\1/p" "$work/$1.txt"; }

# hashes_agree NAME CODE: every tick both players (and its spectators) confirmed has one hash.
hashes_agree() {
  local dir="$work/$1-hashes" f compared
  [ -s "$dir/$2-side1.txt" ] && [ -s "$dir/$2-side2.txt" ] || { echo "no hashes for $2"; return 1; }
  for f in "$dir/$2"-side2.txt "$dir/$2"-watch*.txt; do
    [ -e "$f" ] || continue
    compared=$(awk 'NR == FNR { if ($1 ~ /^[0-9]+$/) h[$1] = $2; next }
                    $1 ~ /^[0-9]+$/ && ($1 in h) { if (h[$1] != $2) { print "tick " $1 " differs"; bad = 1; exit }; ++n }
                    END { if (!bad) print n + 0 }' "$dir/$2-side1.txt" "$f")
    [[ "$compared" =~ ^[0-9]+$ ]] && [ "$compared" -gt 0 ] || { echo "$f: $compared"; return 1; }
  done
}

# A room left by its host as the bot ends: the host left, the guest heard it, no reconnection.
played_cleanly() {
  local room=$2
  [ "$(bot_field "$1" "$room" 2 end)" = "the other player left" ] &&
    [ "$(bot_field "$1" "$room" 1 reconnects)" = 0 ] && [ "$(bot_field "$1" "$room" 2 reconnects)" = 0 ]
}

all_playing() { [ "$(playing_in_all)" -eq "$1" ]; }
wait_playing() {  # wait_playing ROOMS
  until_true 30 all_playing "$1" || fail "$1 rooms never played at once (playing: $(playing_in_all))"
}

case_rooms_spread() {
  start_fleet 3
  # Fifty seconds of play each, at ten times the clock: 500 hashes compared per player.
  start_bot spread --rooms 30 --leave-at 5000 --speed 10 --spectators 1 --seconds 150
  # While they play, each shard's figures count its own rooms.
  local s seen=""
  until_true 60 all_playing 30 || fail "the 30 rooms never played at once: $(playing_in_all)"
  for s in "${letters[@]}"; do seen+=" $s:$(metric "$s" parvona_rooms_playing)"; done
  note "rooms playing by shard:$seen"
  for s in "${letters[@]}"; do
    [ "$(metric "$s" parvona_rooms_playing)" -ge 1 ] || fail "shard $s plays no room:$seen"
  done
  finish_bot spread 200
  [ "$bot_status" -eq 0 ] || fail "the bot ended with $bot_status: $(grep -v 'end="the other player left"' "$work/spread.txt")"
  local codes code count=0 replay
  codes=$(room_codes spread)
  [ "$(sort -u <<<"$codes" | wc -l)" -eq 30 ] || fail "not 30 rooms: $codes"
  for s in "${letters[@]}"; do
    local mine
    mine=$(grep -c "^$s" <<<"$codes" || true)
    note "shard $s made $mine rooms"
    [ "$mine" -ge 1 ] || fail "no room on shard $s: $codes"
    [ "$(metric "$s" parvona_rooms_ended_total)" -eq "$mine" ] || fail "shard $s's figures count $(metric "$s" parvona_rooms_ended_total) rooms ended, its codes $mine"
    [ "$(metric "$s" parvona_hash_mismatches_total)" -eq 0 ] || fail "shard $s counted hash mismatches"
    count=$((count + mine))
  done
  [ "$count" -eq 30 ] || fail "codes of no shard: $codes"
  for code in $codes; do
    # Both players met on the shard of the code's letter, and the spectator came there too.
    shard_log "${code:0:1}" | grep -q "room $code joined" || fail "room $code was not joined on shard ${code:0:1}"
    shard_log "${code:0:1}" | grep -q "room $code ended: .*, hash mismatches 0+0" ||
      fail "room $code: $(shard_log "${code:0:1}" | grep "room $code ended")"
    hashes_agree spread "$code" || fail "room $code's hashes"
    [ "$(bot_field spread "$(room_of_code spread "$code")" 0 confirmed)" -gt 0 ] || fail "room $code's spectator saw nothing"
  done
  # A replay comes through the front from the shard its name names.
  for s in "${letters[@]}"; do
    replay=$(shard_log "$s" | sed -n 's/.*replay .*\/\([A-Z2-7]*\)\.pvr$/\1/p' | head -n 1)
    [ "${replay:0:1}" = "$s" ] || fail "shard $s's replay is named $replay"
    [ "$(status_of "$front" "/replays/$replay")" = 200 ] || fail "/replays/$replay through the front"
  done
  # The pages go to a shard (here without a site: its 404, not the front's 503), and so does a
  # code of a letter no shard has, which that shard answers as any code that names no room.
  [ "$(status_of "$front" /)" = 404 ] || fail "/ with no site: $(status_of "$front" /)"
  [ "$(status_of "$front" /ws/join/Z23456 upgrade)" = 101 ] || fail "a join of shard Z was not passed on"
}

# Both cases below: six rooms playing on three shards, one shard's rooms picked as the victim's.
six_rooms_and_a_victim() {
  start_fleet 3
  start_bot first --rooms 6 --matches 0 --speed "$1" --seconds 150
  wait_playing 6
  local s
  victim=""
  for s in "${letters[@]}"; do
    [ "$(metric "$s" parvona_rooms_playing)" -ge 1 ] && { victim=$s; break; }
  done
  victim_codes=$(shard_log "$victim" | sed -n 's/.*room \([A-Z0-9]*\) joined.*/\1/p')
  [ -n "$victim_codes" ] || fail "no room joined on shard $victim"
  note "shard $victim's rooms: $(tr '\n' ' ' <<<"$victim_codes")"
}

case_shard_lost() {
  six_rooms_and_a_victim 10
  # Joins so far on the shards that stay; a second of play (a thousand ticks) before the kill.
  joined_on_others() {
    local n=0 s
    for s in "${letters[@]}"; do [ "$s" = "$victim" ] || n=$((n + $(shard_log "$s" | grep -c joined || true))); done
    echo "$n"
  }
  local before t0 told="" made="" victim_rooms
  victim_rooms=$(grep -c . <<<"$victim_codes")
  before=$(joined_on_others)
  sleep 1
  kill -KILL "${pid_of[$victim]}"
  t0=$(now_ms)
  start_bot after --rooms 3 --leave-at 300 --speed 10 --seconds 30
  # Once the front counts the shard as down, its players' rejoins go to a shard that is left,
  # which tells each that its room's server is gone: every player of every room, two a room.
  gone_told() {
    local n=0 s
    for s in "${letters[@]}"; do
      [ "$s" = "$victim" ] || n=$((n + $(shard_log "$s" | grep -c "was on a server that is gone" || true)))
    done
    echo "$n"
  }
  for _ in $(seq 100); do
    [ -n "$told" ] || { [ "$(gone_told)" -ge $((2 * victim_rooms)) ] && told=$(($(now_ms) - t0)); }
    [ -n "$made" ] || { [ "$(joined_on_others)" -ge $((before + 3)) ] && made=$(($(now_ms) - t0)); }
    [ -n "$told" ] && [ -n "$made" ] && break
    sleep 0.1
  done
  note "after the kill: the dead shard's $((2 * victim_rooms)) players told after ${told:-never} ms, three new rooms playing after ${made:-never} ms"
  [ -n "$told" ] && [ "$told" -le 5000 ] || fail "shard $victim's players were not all told within 5 s ($(gone_told) told)"
  [ -n "$made" ] && [ "$made" -le 3000 ] || fail "no three new rooms within 3 s"
  finish_bot after 60
  [ "$bot_status" -eq 0 ] || fail "the new rooms: $(cat "$work/after.txt")"
  ! room_codes after | grep -q "^$victim" || fail "a new room on the dead shard: $(room_codes after)"
  # The others play on for another second; then the bot's hosts leave and it ends.
  sleep 1
  kill -TERM "${bot_pid[first]}"
  finish_bot first 60
  [ "$bot_status" -ne 124 ] || fail "the bot never ended"
  local room side text
  for code in $(room_codes first); do
    room=$(room_of_code first "$code")
    if [ "${code:0:1}" = "$victim" ]; then
      for side in 1 2; do
        text=$(bot_field first "$room" "$side" end)
        note "room $code side $side: \"$text\" after $(bot_field first "$room" "$side" reconnects) reconnections"
        [[ $text == *"was on a server that is gone"* ]] || fail "room $code side $side ended with \"$text\""
      done
    else
      played_cleanly first "$room" || fail "room $code was disturbed: $(grep "code=$code" "$work/first.txt")"
      hashes_agree first "$code" || fail "room $code's hashes"
      shard_log "${code:0:1}" | grep -q "room $code ended: .*hash mismatches 0+0" || fail "room $code's end"
    fi
  done
}

case_shard_drains() {
  six_rooms_and_a_victim 20
  kill -TERM "${pid_of[$victim]}"
  local drained_at
  drained_at=$(now_ms)
  local code=${victim_codes%%$'\n'*}
  until_true 5 grep -q "new_rooms/$victim is DOWN" "$work/fleet/front.log" ||
    fail "the front still sends new rooms to the draining shard: $(tail -n 5 "$work/fleet/front.log")"
  start_bot after --rooms 6 --leave-at 300 --speed 10 --seconds 30
  finish_bot after 60
  [ "$bot_status" -eq 0 ] || fail "the new rooms: $(cat "$work/after.txt")"
  ! room_codes after | grep -q "^$victim" || fail "a new room on the draining shard: $(room_codes after)"
  # Its rooms still reach it once the front has checked it a few times (every second, down
  # after two failures): a spectator's way in is passed on. Its first match has seconds to go.
  local wait_ms=$((drained_at + 3500 - $(now_ms)))
  [ "$wait_ms" -le 0 ] || sleep "$((wait_ms / 1000)).$(printf '%03d' $((wait_ms % 1000)))"
  [ "$(status_of "$front" "/ws/watch/$code" upgrade)" = 101 ] || fail "a watch of $code was not passed on"
  ! grep "shard_$victim/$victim is DOWN" "$work/fleet/front.log" || fail "the front took the draining shard's rooms away"
  # Every one of its rooms plays to its match's end, then the shard exits by itself.
  until_true 90 grep -q "shard-$victim (pid ${pid_of[$victim]}) has ended" "$work/fleet.out" ||
    fail "shard $victim did not exit: $(shard_log "$victim" | tail -n 5)"
  grep -q "shard-$victim (pid ${pid_of[$victim]}) has ended, status 0" "$work/fleet.out" ||
    fail "shard $victim: $(grep "shard-$victim" "$work/fleet.out")"
  shard_log "$victim" | grep -q "drained: every room has ended" || fail "shard $victim's end: $(shard_log "$victim" | tail -n 3)"
  local over ended room side
  for code in $victim_codes; do
    over=$(shard_log "$victim" | sed -n "s/.*room $code match [0-9]* over at tick \([0-9]*\).*/\1/p" | tail -n 1)
    ended=$(shard_log "$victim" | sed -n "s/.*room $code ended: the server is shutting down; \([0-9]*\) ticks.*/\1/p")
    note "room $code: last match over at tick $over, ended at tick $ended"
    [ -n "$over" ] && [ "$over" = "$ended" ] || fail "room $code did not end at its match's end"
  done
  kill -TERM "${bot_pid[first]}"
  finish_bot first 60
  for code in $(room_codes first); do
    room=$(room_of_code first "$code")
    if [ "${code:0:1}" = "$victim" ]; then
      for side in 1 2; do
        [ "$(bot_field first "$room" $side end)" = "the server is shutting down" ] ||
          fail "room $code side $side: $(bot_field first "$room" $side end)"
      done
    else
      played_cleanly first "$room" || fail "room $code was disturbed: $(grep "code=$code" "$work/first.txt")"
    fi
    hashes_agree first "$code" || fail "room $code's hashes"
  done
}

case_prometheus() {
  local port
  start_fleet 3 prometheus
  port=$(sed -n 's|^parvona: Prometheus: pid [0-9]*, http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$work/fleet.out")
  query() {
    http "$port" "/api/v1/query?query=$1" | tr -d '\r' | sed -n 's/.*"value":\[[0-9.]*,"\([0-9.]*\)"\].*/\1/p'
  }
  answers() { [ "$(query "$1")" = "$2" ]; }
  until_true 20 answers 'count(up%7Bjob%3D%22parvona%22%7D%3D%3D1)' 3 ||
    fail "Prometheus does not see three shards up: $(http "$port" /api/v1/targets | tail -c 600)"
  start_bot six --rooms 6 --matches 0 --speed 10 --seconds 60
  wait_playing 6
  until_true 20 answers 'sum(parvona_rooms_playing)' 6 ||
    fail "Prometheus counts $(query 'sum(parvona_rooms_playing)') rooms playing, not 6"
  note "Prometheus: sum(parvona_rooms_playing) = 6"
  kill -TERM "${bot_pid[six]}"
  finish_bot six 60
  [ "$bot_status" -eq 0 ] || fail "the bot: $(tail -n 3 "$work/six.txt")"
  until_true 20 answers 'sum(parvona_rooms_ended_total)' 6 ||
    fail "Prometheus counts $(query 'sum(parvona_rooms_ended_total)') rooms ended, not 6"
  note "Prometheus: sum(parvona_rooms_ended_total) = 6"
}

case "$case_name" in
  rooms_spread | shard_lost | shard_drains | prometheus) "case_$case_name" ;;
  *) fail "no case $case_name" ;;
esac
note "passed"
