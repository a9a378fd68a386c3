# The handheld's own program: Debian's arm-none-eabi compiler with newlib, our start code and
# system calls for its Linux 2.4 (device/runtime), one static ARMv4T program in ARM mode.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-none-eabi-gcc)
set(CMAKE_CXX_COMPILER arm-none-eabi-g++)
set(CMAKE_ASM_COMPILER arm-none-eabi-gcc)
# The compiler checks cannot link before the runtime exists: they build a library instead.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(PARVONA_GP2X_RUNTIME ON CACHE BOOL "Link the handheld's own runtime (device/runtime)" FORCE)

# Libraries built for the handheld (libsamplerate) live here; scripts/device-build makes it.
if(NOT PARVONA_GP2X_PREFIX)
  if(DEFINED ENV{PARVONA_GP2X_PREFIX})
    set(PARVONA_GP2X_PREFIX "$ENV{PARVONA_GP2X_PREFIX}")
  else()
    set(PARVONA_GP2X_PREFIX "${CMAKE_CURRENT_LIST_DIR}/../.cache/gp2x-prefix")
  endif()
endif()
get_filename_component(PARVONA_GP2X_PREFIX "${PARVONA_GP2X_PREFIX}" ABSOLUTE)
get_filename_component(_runtime_include "${CMAKE_CURRENT_LIST_DIR}/../device/runtime/include" ABSOLUTE)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PARVONA_GP2X_PREFIX)

# ARMv4T in ARM mode (the kernel has no Thumb support), soft float; newlib's own default is
# -fshort-enums, which breaks enum-size checks in C headers; POSIX names visible as with glibc;
# the runtime's headers (mmap, ioctl, nanosleep) ahead of newlib's; no fused multiply-add.
set(_flags "-march=armv4t -marm -mfloat-abi=soft -fno-short-enums -ffp-contract=off -D_GNU_SOURCE")
string(APPEND _flags " -ffunction-sections -fdata-sections -isystem ${_runtime_include}")
set(CMAKE_C_FLAGS_INIT "${_flags}")
set(CMAKE_CXX_FLAGS_INIT "${_flags}")
set(CMAKE_ASM_FLAGS_INIT "-march=armv4t -marm")
# Static, our own start code (device/runtime/start.S), unused sections dropped. The libraries
# were built with short enums: their few enum-typed interfaces use fixed-size enums
# (libstdc++ pads its flag enums to int), so the size warning is silenced, not ignored.
set(CMAKE_EXE_LINKER_FLAGS_INIT
  "-static -nostartfiles -Wl,--gc-sections -Wl,--no-enum-size-warning -Wl,-z,noexecstack")

set(CMAKE_FIND_ROOT_PATH "${PARVONA_GP2X_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_LIBDIR} "${PARVONA_GP2X_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# qemu's ARMv4T core: the handheld's ARM920T instruction set.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -cpu ti925t)
