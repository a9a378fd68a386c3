// The SoC's register block as the backend's drivers see it, with the source of every fact.
#pragma once
#include <stdint.h>

namespace gp2x {

// Sources:
//  [P]  lheckemann/open2x, libs/SDL-1.2.9/src/video/gp2x/mmsp2_regs.h (MMSP2 register offsets,
//       16-bit registers addressed as offset >> 1 from the 0xC0000000 block)
//  [V]  lheckemann/open2x, libs/SDL-1.2.9/src/video/gp2x/SDL_gp2xvideo.c (the handheld's own SDL
//       video driver: register block at 0xC0000000, 0x10000 bytes, mapped from /dev/mem; video
//       memory at 0x3101000; scaler, pitch, layer and address values of GP2X_SetVideoMode;
//       the vertical-sync wait and page flip of GP2X_FlipHWSurface; what GP2X_DeleteDevice
//       restores)
//  [H]  lheckemann/open2x, kernel/include/asm-arm/arch-mmsp2/hardware.h (PA_FB0_BASE =
//       0x03000000 + 1 MB, FB0_MEM_SIZE = 2.5 MB: the memory reserved for the first display
//       layer) and kernel/drivers/video/mmsp2fb_RGB1.c (screen_dma = map_dma + PAGE_SIZE;
//       smem_len = 320 * 240 * 16 / 8: the device file itself exposes one 320x240 page only)
//  [G]  notaz/libpicofe, gp2x/in_gp2x.c (buttons from GPIO C, D and M pin levels, active low)
constexpr unsigned long RegisterBase = 0xC0000000;             // [V]
constexpr unsigned long RegisterBytes = 0x10000;               // [V]
constexpr unsigned long VideoMemoryBase = 0x03101000;          // [V], = PA_FB0_BASE + PAGE_SIZE [H]
constexpr unsigned long VideoMemoryBytes = 0x280000 - 0x1000;  // FB0_MEM_SIZE less the palette page [H]

// 16-bit register indexes (byte offset >> 1), all [P].
enum : unsigned {
  GpiocPinLevel = 0x1184 >> 1,  // [G]: START, SELECT, L, R, A, B, X, Y in bits 8-15
  GpiodPinLevel = 0x1186 >> 1,  // [G]: VOL- bit 6, VOL+ bit 7, stick press bit 11
  GpiomPinLevel = 0x1198 >> 1,  // [G]: the stick's eight directions in bits 0-7
  GpiobPinLevel = 0x1182 >> 1,
  DpcControl = 0x2800 >> 1,
  DpcXMax = 0x2816 >> 1,
  DpcYMax = 0x2818 >> 1,
  MlcOverlayControl = 0x2880 >> 1,
  MlcStlControl = 0x28DA >> 1,
  MlcStlMixMux = 0x28DC >> 1,
  MlcStlAlphaLow = 0x28DE >> 1,
  MlcStlAlphaHigh = 0x28E0 >> 1,
  MlcStlRegions = 0x28E2 >> 1,  // 16 registers: regions 1-4, start/end x/y
  MlcStlHScale = 0x2906 >> 1,
  MlcStlVScaleLow = 0x2908 >> 1,
  MlcStlVScaleHigh = 0x290A >> 1,
  MlcStlPitch = 0x290C >> 1,
  MlcStlOddAddrLow = 0x290E >> 1,
  MlcStlOddAddrHigh = 0x2910 >> 1,
  MlcStlEvenAddrLow = 0x2912 >> 1,
  MlcStlEvenAddrHigh = 0x2914 >> 1,
};

constexpr uint16_t GpiobVsync = 1u << 4;      // [P]; set outside the vertical blank [V]
constexpr uint16_t DpcInterlace = 1u << 5;    // [P]
constexpr uint16_t DispStl1Enable = 1u << 2;  // [P] (MLC_OVLAY_CNTR)
constexpr uint16_t StlBpp16 = 0x04AA;         // [P] MLC_STL_BPP_16
constexpr uint16_t Stl1Active = 1u << 0;      // [P] MLC_STL1ACT

// The register block, mapped once for the drivers that need it (video and buttons);
// null when /dev/mem cannot be opened or mapped.
volatile uint16_t* MapRegisters();
void UnmapRegisters();

}  // namespace gp2x
