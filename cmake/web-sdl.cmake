# SDL 1.2 and SDL_mixer for the browser build: emscripten's own emulation, mended by the
# layer in web/compat. Configured with: emcmake cmake -DCMAKE_CROSSCOMPILING_EMULATOR=node
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "cmake/web-sdl.cmake is for the emscripten toolchain only")
endif()

# Optimised links run emscripten's JS passes, which need Debian's acorn.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

set(PARVONA_WEB_COMPAT ${PROJECT_SOURCE_DIR}/web/compat)
# Named as the desktop's pkg-config target, so src/ links the same name in both builds.
add_library(PkgConfig::SDL INTERFACE IMPORTED)
set_target_properties(PkgConfig::SDL PROPERTIES
  # emcc puts its SDL headers on the include path itself; the compat header comes first
  # in every source, so the game's code builds unchanged.
  INTERFACE_COMPILE_OPTIONS "SHELL:-include ${PARVONA_WEB_COMPAT}/sdl_compat.h"
  INTERFACE_LINK_OPTIONS
    "SHELL:--js-library ${PARVONA_WEB_COMPAT}/sdl_compat.js;-sEXPORTED_FUNCTIONS=_main,_malloc,_free"
  INTERFACE_LINK_DEPENDS "${PARVONA_WEB_COMPAT}/sdl_compat.js")
