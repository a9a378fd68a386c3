// The handheld's screen: two 640x480x16 pages in the first display layer's memory, shown on
// the 320x240 panel by the SoC's scaler, flipped at the vertical blank. Where /dev/fb0 is not
// a framebuffer (a file standing in for it), each flip writes the picture into that file.
#include "gp2x_video.h"

#include <stdlib.h>
#include <string.h>

#include "gp2x_regs.h"
#include "gp2x_sys.h"

namespace gp2x {

namespace {

constexpr int Width = 640, Height = 480, Pitch = Width * 2;
constexpr unsigned long PageBytes = static_cast<unsigned long>(Pitch) * Height;
constexpr unsigned long FbiogetFscreeninfo = 0x4602;  // include/linux/fb.h

// What the scaler registers held before, put back when the game leaves [V: GP2X_DeleteDevice].
struct Saved {
  uint16_t control, mixMux, alphaLow, alphaHigh, hScale, vScaleLow, pitch;
  uint16_t oddLow, oddHigh, evenLow, evenHigh, overlay;
  uint16_t regions[16];
};

long fbFd = -1;
long memFd = -1;
volatile uint16_t* regs = nullptr;
uint8_t* pages = nullptr;
void* ownPixels = nullptr;
int drawing = 1;  // the page the game draws into; the other one shows
bool interlaced = false;
unsigned long flips = 0;
Saved saved;

void SetAddress(unsigned long physical) {
  // [V]: odd-field address only for an interlaced (TV) display; even field always.
  if (interlaced) {
    regs[MlcStlOddAddrLow] = static_cast<uint16_t>(physical & 0xFFFF);
    regs[MlcStlOddAddrHigh] = static_cast<uint16_t>(physical >> 16);
  }
  regs[MlcStlEvenAddrLow] = static_cast<uint16_t>(physical & 0xFFFF);
  regs[MlcStlEvenAddrHigh] = static_cast<uint16_t>(physical >> 16);
}

void SaveRegisters() {
  saved.control = regs[MlcStlControl];
  saved.mixMux = regs[MlcStlMixMux];
  saved.alphaLow = regs[MlcStlAlphaLow];
  saved.alphaHigh = regs[MlcStlAlphaHigh];
  saved.hScale = regs[MlcStlHScale];
  saved.vScaleLow = regs[MlcStlVScaleLow];
  saved.pitch = regs[MlcStlPitch];
  saved.oddLow = regs[MlcStlOddAddrLow];
  saved.oddHigh = regs[MlcStlOddAddrHigh];
  saved.evenLow = regs[MlcStlEvenAddrLow];
  saved.evenHigh = regs[MlcStlEvenAddrHigh];
  saved.overlay = regs[MlcOverlayControl];
  for (unsigned i = 0; i < 16; ++i) saved.regions[i] = regs[MlcStlRegions + i];
}

void RestoreRegisters() {
  regs[MlcStlControl] = saved.control;
  regs[MlcStlMixMux] = saved.mixMux;
  regs[MlcStlAlphaLow] = saved.alphaLow;
  regs[MlcStlAlphaHigh] = saved.alphaHigh;
  regs[MlcStlHScale] = saved.hScale;
  regs[MlcStlVScaleLow] = saved.vScaleLow;
  // [V]: the high half reads back as the low one (a hardware fault), so it is restored as 0.
  regs[MlcStlVScaleHigh] = 0;
  regs[MlcStlPitch] = saved.pitch;
  regs[MlcStlOddAddrLow] = saved.oddLow;
  regs[MlcStlOddAddrHigh] = saved.oddHigh;
  regs[MlcStlEvenAddrLow] = saved.evenLow;
  regs[MlcStlEvenAddrHigh] = saved.evenHigh;
  for (unsigned i = 0; i < 16; ++i) regs[MlcStlRegions + i] = saved.regions[i];
  regs[MlcOverlayControl] = saved.overlay;
}

// Waits until the display is in its vertical blank [V: GP2X_FlipHWSurface]. The wait is
// bounded (a frame is far shorter), so a display that never signals cannot hang the game.
void WaitVerticalBlank() {
  for (long polls = 0; polls < 4000000L && (regs[GpiobPinLevel] & GpiobVsync); ++polls) {
  }
}

// The scaler fits the 640x480 page to the panel: horizontal step 1024 * width / panel width,
// vertical step height * pitch / panel height, line pitch in bytes [V: GP2X_SetVideoMode].
void SetScaler() {
  const unsigned long panelWidth = static_cast<unsigned long>(regs[DpcXMax]) + 1;
  const unsigned long panelHeight = static_cast<unsigned long>(regs[DpcYMax]) + 1;
  interlaced = (regs[DpcControl] & DpcInterlace) != 0;
  const unsigned long hScale = 1024ul * Width / panelWidth;
  const unsigned long vScale = static_cast<unsigned long>(Height) * Pitch / panelHeight;
  regs[MlcStlHScale] = static_cast<uint16_t>(hScale);
  regs[MlcStlVScaleLow] = static_cast<uint16_t>(vScale & 0xFFFF);
  regs[MlcStlVScaleHigh] = static_cast<uint16_t>(vScale >> 16);
  regs[MlcStlPitch] = static_cast<uint16_t>(Pitch);
  regs[MlcStlControl] = static_cast<uint16_t>(StlBpp16 | Stl1Active);
  regs[MlcStlMixMux] = 0;
  regs[MlcStlAlphaLow] = 255;
  regs[MlcStlAlphaHigh] = 255;
  regs[MlcOverlayControl] = static_cast<uint16_t>(regs[MlcOverlayControl] | DispStl1Enable);
}

void Release() {
  if (pages) Munmap(pages, 2 * PageBytes);
  if (!Failed(memFd) && memFd >= 0) Close(memFd);
  if (regs) UnmapRegisters();
  if (fbFd >= 0) Close(fbFd);
  pages = nullptr;
  regs = nullptr;
  memFd = fbFd = -1;
}

bool Open(SDL_Surface* screen) {
  flips = 0;
  fbFd = gp2x::Open("/dev/fb0", ORdwr);
  if (Failed(fbFd)) {
    fbFd = -1;
    return false;
  }
  uint8_t fixed[128] = {};  // struct fb_fix_screeninfo: id[16], smem_start, smem_len, ...
  if (Failed(Ioctl(fbFd, FbiogetFscreeninfo, fixed))) {
    // Not a framebuffer: a stand-in file that receives each shown picture.
    return true;
  }
  uint32_t smemStart, smemLength;
  memcpy(&smemStart, fixed + 16, 4);
  memcpy(&smemLength, fixed + 20, 4);
  // The device file exposes one 320x240 page [H]; the layer's reserved memory beyond it
  // holds both 640x480 pages, so they are mapped from /dev/mem as the handheld's SDL does [V].
  unsigned long base = smemStart ? smemStart : VideoMemoryBase;
  if (base != VideoMemoryBase || 2 * PageBytes > VideoMemoryBytes) {
    Release();
    return false;
  }
  regs = MapRegisters();
  memFd = gp2x::Open("/dev/mem", ORdwr);
  if (!regs || Failed(memFd)) {
    Release();
    return false;
  }
  pages = static_cast<uint8_t*>(Mmap(2 * PageBytes, memFd, base));
  if (!pages) {
    Release();
    return false;
  }
  (void)smemLength;
  memset(pages, 0, 2 * PageBytes);
  SaveRegisters();
  SetScaler();
  drawing = 1;
  SetAddress(base);
  // The game draws straight into the hidden page; the surface's own buffer is not needed.
  ownPixels = screen->pixels;
  screen->pixels = pages + drawing * PageBytes;
  return true;
}

void Flip(SDL_Surface* screen) {
  ++flips;
  if (!pages) {
    if (fbFd >= 0 && Lseek(fbFd, 0, 0) == 0) Write(fbFd, screen->pixels, static_cast<long>(PageBytes));
    return;
  }
  WaitVerticalBlank();
  SetAddress(VideoMemoryBase + static_cast<unsigned long>(drawing) * PageBytes);
  drawing = 1 - drawing;
  screen->pixels = pages + drawing * PageBytes;
}

void CloseVideo() {
  if (regs && pages) RestoreRegisters();
  SDL_Surface* screen = SDL_GetVideoSurface();
  if (screen && ownPixels) screen->pixels = ownPixels;
  ownPixels = nullptr;
  Release();
}

}  // namespace

const sdlbackend::VideoDriver Video = {"gp2x", Open, Flip, CloseVideo};

unsigned long FlipsShown() { return flips; }

}  // namespace gp2x
