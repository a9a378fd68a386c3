#!/bin/sh
# The handheld's drivers under qemu-arm with stand-in device files: the game's frames and the
# mixer's sound, built with Debian's armel compiler (our code for ARMv4T, its C library
# ARMv5TE, hence -cpu arm926) and the backend's device drivers, compared with Debian's SDL
# on this machine.
#   standin-check.sh BUILD-DIR OUT-DIR
# BUILD-DIR: a desktop build with sdl_game_frames_debian and sdl_mixer_compare_debian.
# /dev/fb0, /dev/dsp and /dev/mem are plain files under OUT-DIR/root (qemu-arm -L): the video
# driver then writes each shown picture into fb0, the sound thread writes its buffers into
# dsp, and /dev/mem, not being a device, gives no registers.
set -eu
build=$(cd "${1:?usage: standin-check.sh BUILD-DIR OUT-DIR}" && pwd)
out=${2:?usage: standin-check.sh BUILD-DIR OUT-DIR}
mkdir -p "$out/obj" "$out/root/dev"
out=$(cd "$out" && pwd)
root=$(cd "$(dirname "$0")/../../.." && pwd)
cd "$root"
printf '#pragma once\n#define PARVONA_VERSION "standin"\n' > "$out/version.h"
common="$(ls src/court/*.cpp) $(ls src/formats/*.cpp | grep -v resample)
  $(ls src/present/*.cpp | grep -v -e '/alsa_quiet\.cpp' -e mixer_format_web)
  $(ls src/app/*.cpp | grep -v -e main.cpp -e pad_layout_browser -e pad_layout_desktop)
  tools/trace/script.cpp tools/trace/trace_line.cpp
  device/sdl/measure/resample_stub.cpp
  $(ls device/sdl/src/*.cpp | grep -v -e drivers_desktop -e drivers_headless -e disk_audio)"
for f in $common device/sdl/tests/game_frames.cpp device/sdl/tests/mixer_compare.cpp; do
  arm-linux-gnueabi-g++ -std=c++17 -O2 -march=armv4t -marm -mfloat-abi=soft -ffp-contract=off \
    -fno-tree-loop-distribute-patterns -Idevice/sdl/include -Idevice/sdl/src -Isrc -Itools -I"$out" \
    -c "$f" -o "$out/obj/$(echo "$f" | tr / _).o"
done
objs=$(ls "$out"/obj/*.o | grep -v -e game_frames -e mixer_compare)
arm-linux-gnueabi-g++ -static -o "$out/game_frames" $objs "$out/obj/device_sdl_tests_game_frames.cpp.o"
arm-linux-gnueabi-g++ -static -o "$out/mixer_compare" $objs "$out/obj/device_sdl_tests_mixer_compare.cpp.o"
status=0

# Video: the picture in the fb0 stand-in after the last flip is Debian's picture of that tick.
for script in serve rally; do
  : > "$out/root/dev/fb0"; : > "$out/root/dev/mem"
  SDL_VIDEODRIVER=dummy "$build/device/sdl/tests/sdl_game_frames_debian" "$root" \
    "tests/trace/golden/$script.script" 400 1 vscpu "$out/$script.debian"
  SDL_VIDEODRIVER=gp2x qemu-arm -cpu arm926 -L "$out/root" "$out/game_frames" "$root" \
    "tests/trace/golden/$script.script" 400 1 vscpu "$out/$script.device"
  want=$(grep '^frame 400 ' "$out/$script.debian" | cut -d' ' -f3)
  got=$(python3 -c 'import sys
h = 14695981039346656037
for b in open(sys.argv[1], "rb").read(): h = ((h ^ b) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
print("%016x" % h)' "$out/root/dev/fb0")
  if [ "$want" = "$got" ] && cmp -s "$out/$script.debian" "$out/$script.device"; then
    echo "standin-check: $script: the fb0 stand-in holds Debian's picture of tick 400 ($got)"
  else
    echo "standin-check: $script: the fb0 stand-in holds $got, Debian's tick 400 is $want" >&2
    status=1
  fi
done

# Sound: the thread's mix equals Debian's sample for sample, and the dsp stand-in holds it.
: > "$out/root/dev/dsp"; : > "$out/root/dev/mem"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null SDL_DISKAUDIODELAY=0 \
  "$build/device/sdl/tests/sdl_mixer_compare_debian" "$root" "$out/mixer.debian"
qemu-arm -cpu arm926 -L "$out/root" "$out/mixer_compare" "$root" "$out/mixer.device"
if python3 - "$out/mixer.debian" "$out/mixer.device" "$out/root/dev/dsp" <<'PY'; then
import sys
def mixed(path):
    d = open(path, "rb").read()
    i = d.index(b"buffers")
    return d[d.index(b"\n", i) + 1:]
want, got = mixed(sys.argv[1]), mixed(sys.argv[2])
dsp = open(sys.argv[3], "rb").read()
ok = len(want) > 0 and want == got and dsp.find(got) >= 0
print("standin-check: sound: %d bytes mixed, %s Debian's, %s in the dsp stand-in"
      % (len(got), "equal to" if want == got else "NOT equal to", "found" if dsp.find(got) >= 0 else "NOT found"))
sys.exit(0 if ok else 1)
PY
  :
else
  status=1
fi
exit $status
