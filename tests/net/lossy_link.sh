#!/usr/bin/env bash
# Runs inside a network namespace of its own (unshare --net): its loopback drops packets at
# random on both clients' links with iptables' statistic match, so TCP really retransmits.
# Usage: lossy_link.sh SERVER BOT PROXY PORT LOSS OUTDIR
set -euo pipefail
server=$1 bot=$2 proxy=$3 port=$4 loss=$5 out=$6
ip link set lo up
for p in $((port + 1)) $((port + 2)); do
  iptables -A INPUT -i lo -p tcp --dport "$p" -m statistic --mode random --probability "$loss" -j DROP
  iptables -A INPUT -i lo -p tcp --sport "$p" -m statistic --mode random --probability "$loss" -j DROP
done
"$server" --port "$port" --replays "$out/replays" 2>"$out/server.log" &
pids=($!)
"$proxy" --listen $((port + 1)) --to "$port" --delay 10 --jitter 5 --seed 1 --seconds 300 &
pids+=($!)
"$proxy" --listen $((port + 2)) --to "$port" --delay 10 --jitter 5 --seed 2 --seconds 300 &
pids+=($!)
sleep 0.5
status=0
# Real time: a retransmission costs what it would on a real link. The host leaves at tick 3000.
"$bot" --server "ws://127.0.0.1:$((port + 1))/" --guest-server "ws://127.0.0.1:$((port + 2))/" --matches 0 \
  --leave-at 3000 --seconds 120 --hashes "$out/hashes" || status=$?
# The server (first) on SIGINT ends at once, with no drain; the rest ignore SIGINT in the background.
kill -INT "${pids[0]}" 2>/dev/null || true
kill "${pids[@]:1}" 2>/dev/null || true
wait 2>/dev/null || true
# The packets the rules dropped, so the test can tell that loss really happened.
iptables -L INPUT -v -x -n | awk '/DROP/ {n += $1} END {print "dropped=" n}'
exit $status
