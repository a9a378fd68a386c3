// The handheld's sound: OSS /dev/dsp fed by a thread of our own, made with clone, that mixes
// and writes buffer after buffer. The thread enters no C library function: it runs the
// mixer and makes system calls directly. Where /dev/dsp is a file standing in for the device
// (its ioctls fail), the mode asked for is kept and the thread paces itself by sleeping.
#include "gp2x_audio.h"

#include <stdlib.h>

#include "gp2x_sys.h"

// The new thread starts here with fn, arg in r4, r5 (a clone child gets a copy of the
// caller's registers and the new stack); when fn returns, its result goes to exit.
__asm__(
    "  .text\n"
    "  .align 2\n"
    "  .global parvona_sdl_clone\n"
    "  .type parvona_sdl_clone, %function\n"
    "parvona_sdl_clone:\n"
    "  stmfd sp!, {r4, r5, lr}\n"
    "  mov r4, r0\n"
    "  mov r5, r2\n"
    "  mov r0, r3\n"
    "  swi #0x900078\n"  // clone(flags, child stack)
    "  cmp r0, #0\n"
    "  ldmnefd sp!, {r4, r5, pc}\n"
    "  mov r0, r5\n"
    "  mov lr, pc\n"
    "  bx r4\n"
    "  swi #0x900001\n"  // exit(result)
    "  .size parvona_sdl_clone, . - parvona_sdl_clone\n");

namespace gp2x {

namespace {

// include/linux/soundcard.h (the OSS interface of Linux 2.4)
constexpr unsigned long DspSetFragment = 0xC004500A;
constexpr unsigned long DspSetFormat = 0xC0045005;
constexpr unsigned long DspChannels = 0xC0045006;
constexpr unsigned long DspSpeed = 0xC0045002;
constexpr int FormatS16Le = 0x00000010;

// CLONE_VM | CLONE_FS | CLONE_FILES | CLONE_SIGHAND | CLONE_THREAD | CLONE_SYSVSEM, no
// signal at exit: the set both Linux 2.4 and qemu-user accept (the runtime's threads use it).
constexpr unsigned long CloneFlags = 0x00050F00;
constexpr unsigned long StackBytes = 16384;

volatile int lockWord = 0;
volatile int running = 0;
volatile int finished = 0;
long dspFd = -1;
bool paced = false;
long bufferNanoseconds = 0;
void (*fill)(Uint8*, int) = nullptr;
Uint8* buffer = nullptr;
int bufferBytes = 0;
void* stack = nullptr;

int SoundThread(void*) {
  while (running) {
    // The thread holds the lock while it mixes; the mixer's own locking skips it here.
    gp2x::Lock(&lockWord);
    fill(buffer, bufferBytes);
    gp2x::Unlock(&lockWord);
    // A write to the device blocks until its queue has room: that paces the thread.
    Write(dspFd, buffer, bufferBytes);
    if (paced) SleepNanoseconds(bufferNanoseconds);
  }
  finished = 1;
  return 0;
}

int Log2(unsigned v) {
  int n = 0;
  while ((1u << (n + 1)) <= v) ++n;
  return n;
}

bool Open(SDL_AudioSpec* spec, void (*mix)(Uint8*, int)) {
  dspFd = gp2x::Open("/dev/dsp", OWronly);
  if (Failed(dspFd)) {
    dspFd = -1;
    return false;
  }
  bufferBytes = 2 * spec->channels * spec->samples;
  // Fragments of one buffer each, four of them: a short queue keeps sound close to the picture.
  int fragment = (4 << 16) | Log2(static_cast<unsigned>(bufferBytes));
  int format = FormatS16Le, channels = spec->channels, rate = spec->freq;
  paced = Failed(Ioctl(dspFd, DspSetFragment, &fragment)) || Failed(Ioctl(dspFd, DspSetFormat, &format)) ||
          Failed(Ioctl(dspFd, DspChannels, &channels)) || Failed(Ioctl(dspFd, DspSpeed, &rate));
  if (!paced) {
    if (format != FormatS16Le || channels != spec->channels) {
      Close(dspFd);
      dspFd = -1;
      return false;
    }
    spec->freq = rate;
  }
  bufferNanoseconds = 1000000000L / spec->freq * spec->samples;
  buffer = static_cast<Uint8*>(malloc(static_cast<size_t>(bufferBytes)));
  stack = malloc(StackBytes);
  if (!buffer || !stack) {
    free(buffer);
    free(stack);
    buffer = nullptr;
    stack = nullptr;
    Close(dspFd);
    dspFd = -1;
    return false;
  }
  fill = mix;
  running = 1;
  finished = 0;
  if (Failed(parvona_sdl_clone(SoundThread, static_cast<Uint8*>(stack) + StackBytes, nullptr, CloneFlags))) {
    running = 0;
    finished = 1;
  }
  return true;
}

// True on the sound thread itself (its stack is ours): like SDL, the audio lock is not taken
// again there, so a mixer callback may call the mixer.
bool OnSoundThread() {
  const Uint8* here = reinterpret_cast<const Uint8*>(__builtin_frame_address(0));
  const Uint8* base = static_cast<const Uint8*>(stack);
  return base && here >= base && here < base + StackBytes;
}

void LockSound() {
  if (!OnSoundThread()) gp2x::Lock(&lockWord);
}
void UnlockSound() {
  if (!OnSoundThread()) gp2x::Unlock(&lockWord);
}

void CloseSound() {
  running = 0;
  while (!finished) SchedYield();
  if (dspFd >= 0) Close(dspFd);
  dspFd = -1;
  free(buffer);
  free(stack);
  buffer = nullptr;
  stack = nullptr;
}

}  // namespace

const sdlbackend::AudioDriver Audio = {"dsp", Open, LockSound, UnlockSound, CloseSound};

}  // namespace gp2x
