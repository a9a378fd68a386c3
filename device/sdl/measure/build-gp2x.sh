#!/bin/sh
# Builds frame_cost as the handheld's own program: compiled with the gp2x preset's flags and
# linked like build-gp2x/parvona-trace (newlib, our runtime, the backend's silent drivers), so
# it runs under qemu-arm -cpu ti925t. Needs a built build-gp2x (scripts/device-build). Then:
#   device/sdl/measure/count_frames.sh OUT/frame_cost . tests/trace/golden/rally.script 500 530 ti925t
#   build-gp2x.sh OUT-DIR
set -eu
out=${1:?usage: build-gp2x.sh OUT-DIR}
root=$(cd "$(dirname "$0")/../../.." && pwd)
dir=$root/build-gp2x/tools/trace/CMakeFiles/parvona-trace.dir
[ -f "$dir/link.txt" ] || { echo "build-gp2x.sh: no build-gp2x/parvona-trace to link like (run scripts/device-build)" >&2; exit 2; }
mkdir -p "$out"
out=$(cd "$out" && pwd)
flags=$(sed -n 's/^CXX_FLAGS = //p' "$dir/flags.make")
includes=$(sed -n 's/^CXX_INCLUDES = //p' "$dir/flags.make")
# shellcheck disable=SC2086 # the flags are words
arm-none-eabi-g++ $flags $includes -I"$root/tools" -c "$root/device/sdl/measure/frame_cost.cpp" -o "$out/frame_cost.obj"
# The trace tool's link line with frame_cost's object in place of the tool's own ones.
link=$(sed -e 's#"CMakeFiles/parvona-trace.dir/[a-z_]*\.cpp\.obj"##g' -e "s#-o \.\./\.\./parvona-trace#-o $out/frame_cost $out/frame_cost.obj#" "$dir/link.txt")
# shellcheck disable=SC2086
(cd "$root/build-gp2x/tools/trace" && eval $link)
echo "$out/frame_cost"
