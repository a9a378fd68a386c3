# Cross build for the GP2X: Debian's armel cross compiler (ARM EABI, soft float), SDL from an armel sysroot.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
# Debian's cross compiler unless a device toolchain names its own (docs/device.md).
if(NOT PARVONA_ARM_TOOLCHAIN_PREFIX)
  if(DEFINED ENV{PARVONA_ARM_TOOLCHAIN_PREFIX})
    set(PARVONA_ARM_TOOLCHAIN_PREFIX "$ENV{PARVONA_ARM_TOOLCHAIN_PREFIX}")
  else()
    set(PARVONA_ARM_TOOLCHAIN_PREFIX arm-linux-gnueabi-)
  endif()
endif()
set(CMAKE_C_COMPILER ${PARVONA_ARM_TOOLCHAIN_PREFIX}gcc)
set(CMAKE_CXX_COMPILER ${PARVONA_ARM_TOOLCHAIN_PREFIX}g++)

# The sysroot holds Debian's armel SDL packages unpacked (scripts/device-build makes it).
if(NOT PARVONA_ARM_SYSROOT)
  if(DEFINED ENV{PARVONA_ARM_SYSROOT})
    set(PARVONA_ARM_SYSROOT "$ENV{PARVONA_ARM_SYSROOT}")
  else()
    set(PARVONA_ARM_SYSROOT "${CMAKE_CURRENT_LIST_DIR}/../.cache/armel-sysroot")
  endif()
endif()
get_filename_component(PARVONA_ARM_SYSROOT "${PARVONA_ARM_SYSROOT}" ABSOLUTE)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PARVONA_ARM_SYSROOT PARVONA_ARM_TOOLCHAIN_PREFIX)

# The handheld's ARM920T is ARMv4T without an FPU; Debian's runtime libraries stay ARMv5TE.
# No fused multiply-add, so the float steps round where the code says they do.
set(CMAKE_C_FLAGS_INIT "-march=armv4t -marm -mfloat-abi=soft -ffp-contract=off")
set(CMAKE_CXX_FLAGS_INIT "-march=armv4t -marm -mfloat-abi=soft -ffp-contract=off -Wno-psabi")

# SDL's own dependencies (pulseaudio, X11, ...) are found through the sysroot at link time.
foreach(dir lib/arm-linux-gnueabi usr/lib/arm-linux-gnueabi usr/lib/arm-linux-gnueabi/pulseaudio lib usr/lib)
  string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wl,-rpath-link,${PARVONA_ARM_SYSROOT}/${dir}")
endforeach()

set(CMAKE_FIND_ROOT_PATH "${PARVONA_ARM_SYSROOT}" /usr/arm-linux-gnueabi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must read the sysroot's armel .pc files, never the host's.
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_LIBDIR}
  "${PARVONA_ARM_SYSROOT}/usr/lib/arm-linux-gnueabi/pkgconfig:${PARVONA_ARM_SYSROOT}/usr/lib/pkgconfig:${PARVONA_ARM_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${PARVONA_ARM_SYSROOT}")

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -cpu arm926 -L "${PARVONA_ARM_SYSROOT}")
