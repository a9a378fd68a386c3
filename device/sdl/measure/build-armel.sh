#!/bin/sh
# Builds frame_cost for ARMv4T code with Debian's armel cross compiler, statically (its C
# library is ARMv5TE: run it with qemu-arm -cpu arm926), on the handheld backend with its
# desktop drivers (dummy, dummy-pages). Then, from the repository's root:
#   SDL_VIDEODRIVER=dummy-pages device/sdl/measure/count_frames.sh OUT/frame_cost . \
#       tests/trace/golden/rally.script 500 530
#   build-armel.sh OUT-DIR
set -eu
out=${1:?usage: build-armel.sh OUT-DIR}
root=$(cd "$(dirname "$0")/../../.." && pwd)
mkdir -p "$out/obj"
printf '#pragma once\n#define PARVONA_VERSION "measure"\n' > "$out/version.h"
cd "$root"
sources="$(ls src/court/*.cpp) $(ls src/formats/*.cpp | grep -v resample)
  $(ls src/present/*.cpp | grep -v -e '/alsa_quiet\.cpp' -e mixer_format_web)
  $(ls src/app/*.cpp | grep -v -e main.cpp -e pad_layout_browser -e pad_layout_desktop)
  tools/trace/script.cpp device/sdl/measure/frame_cost.cpp
  device/sdl/measure/resample_stub.cpp
  $(ls device/sdl/src/*.cpp | grep -v -e gp2x -e drivers_device -e drivers_headless)"
for f in $sources; do
  arm-linux-gnueabi-g++ -std=c++17 -O2 -march=armv4t -marm -mfloat-abi=soft -ffp-contract=off \
    -Idevice/sdl/include -Idevice/sdl/src -Isrc -Itools -I"$out" -c "$f" -o "$out/obj/$(echo "$f" | tr / _).o"
done
arm-linux-gnueabi-g++ -static -pthread -o "$out/frame_cost" "$out"/obj/*.o
echo "$out/frame_cost"
