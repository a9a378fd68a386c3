#!/bin/sh
# Counts, under qemu-arm, the instructions executed and the bytes the CPU's loads and stores
# move between consecutive calls of frame_cost_mark() in a frame_cost program built for ARM.
#   count_frames.sh PROGRAM DATA-DIR SCRIPT FIRST-TICK LAST-TICK [QEMU-CPU]
# Loads and stores are counted by their width (ldm/stm/push/pop by their register count),
# conditional ones whether or not they pass: a slight overcount.
set -eu
program=$1 data=$2 script=$3 first=$4 last=$5 cpu=${6:-arm926}
mark=$(nm "$program" 2>/dev/null | awk '$3 == "frame_cost_mark" {print $1}')
[ -n "$mark" ] || mark=$(arm-linux-gnueabi-nm "$program" | awk '$3 == "frame_cost_mark" {print $1}')
[ -n "$mark" ] || { echo "count_frames: no frame_cost_mark in $program" >&2; exit 2; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkfifo "$dir/log"
qemu-arm -cpu "$cpu" -d in_asm,exec,nochain -D "$dir/log" "$program" "$data" "$script" "$first" "$last" &
awk -v mark="$mark" '
function bytes(mn, ops,   n, list) {
  if (mn ~ /^(push|pop)/ || mn ~ /^(ldm|stm)/) {
    list = ops; sub(/^[^{]*\{/, "", list); sub(/\}.*$/, "", list)
    n = split(list, parts, ",")
    for (i = 1; i <= n; ++i) if (parts[i] ~ /-/) { split(parts[i], ends, "-"); gsub(/[^0-9]/, "", ends[1]); gsub(/[^0-9]/, "", ends[2]); n += ends[2] - ends[1] }
    return 4 * n
  }
  if (mn ~ /^(ldr|str)(s?b)/) return 1
  if (mn ~ /^(ldr|str)(s?h)/) return 2
  if (mn ~ /^(ldr|str)/) return 4
  if (mn ~ /^swp/) return mn ~ /b/ ? 2 : 8
  return 0
}
/^IN:/ { intb = 1; start = ""; next }
intb && /^0x[0-9a-f]+:/ {
  pc = substr($1, 3, 8); sub(/:$/, "", pc); pc = tolower(pc)
  if (start == "") { start = pc; insns[start] = 0; moved[start] = 0 }
  insns[start]++
  ops = ""; for (f = 4; f <= NF; ++f) ops = ops " " $f
  moved[start] += bytes($3, ops)
  next
}
intb && /^$/ { intb = 0; next }
/^Trace / {
  match($0, /\[[0-9a-f]+\/[0-9a-f]+\//); s = substr($0, RSTART, RLENGTH); split(s, p, "/"); pc = p[2]
  sub(/^0+/, "", pc); m = mark; sub(/^0+/, "", m)
  if (pc == m) {
    if (seen) { printf "%d %d\n", ci, cb; total_i += ci; total_b += cb; ++frames }
    seen = 1; ci = 0; cb = 0
  }
  ci += insns[p[2]] + 0; cb += moved[p[2]] + 0
  if (!(p[2] in insns)) { miss++ }
}
END { if (frames) printf "frames %d mean instructions %.0f mean bytes %.0f\n", frames, total_i / frames, total_b / frames }
' "$dir/log"
wait
