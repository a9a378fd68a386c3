#!/usr/bin/env bash
# Rewrites the golden traces and their state hashes from their scripts. Run it only when a change of
# behaviour is intended, and review the diff before committing it.
#   tests/trace/regen-golden.sh [BUILD_DIR]   (default: build)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/common.sh"
build=$(cd "${1:-$ROOT/build}" && pwd)
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$build/tests/parvona-fixture-data" "$data"
for script in "$here"/golden/*.script; do
  read -r -a args < <(trace_args "$script") || true
  "$build/parvona-trace" -C "$data" "${args[@]}" --script "$script" >"${script%.script}.trace"
  echo "wrote ${script%.script}.trace"
  # Each tick's state hash: the tick and the last column of a --hash trace.
  "$build/parvona-trace" -C "$data" "${args[@]}" --hash --script "$script" |
    awk '!/^#/ { print $1, $NF }' >"${script%.script}.hashes"
  echo "wrote ${script%.script}.hashes"
done
