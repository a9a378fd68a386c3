#!/bin/sh
# Rewrites the golden traces from their scripts. Run it only when a change of
# behaviour is intended, and review the diff before committing it.
#   tests/trace/regen-golden.sh [BUILD_DIR]   (default: build)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$build/tests/parvona-fixture-data" "$data"
for script in "$here"/golden/*.script; do
  args=$(sed -n 's/^# args://p' "$script" | head -n 1)
  # shellcheck disable=SC2086
  "$build/parvona-trace" -C "$data" $args --script "$script" > "${script%.script}.trace"
  echo "wrote ${script%.script}.trace"
done
