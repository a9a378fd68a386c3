# Installs the game as Debian lays out games, for `cmake --install` and the .deb alike:
#   games/parvona                      the launcher, which runs the game from its data folder
#   games/parvona-trace                the tools (parvona-check too, when it is built)
#   lib/games/parvona/parvona          the game itself
#   share/games/parvona/data/          its bitmaps and sounds
#   share/applications, share/metainfo, share/icons/hicolor, share/man/man6,
#   share/doc/parvona (copyright, changelog, README and the modding guide)
set(PARVONA_HOMEPAGE "https://parvona.github.io/parvona" CACHE STRING
  "The project's web home: the metainfo's homepage, and where its screenshots are published")
set(PARVONA_MAINTAINER "Parvona developers <parvona@maintainer.invalid>" CACHE STRING
  "The package's maintainer, \"Name <address>\"")

set(PARVONA_GAMES_DIR games)
set(PARVONA_BINARY_DIR lib/games/parvona)
set(PARVONA_SHARE_DIR share/games/parvona)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The launcher finds the game relative to itself, so any install prefix works.
file(RELATIVE_PATH PARVONA_LAUNCHER_TO_DATA /${PARVONA_GAMES_DIR} /${PARVONA_SHARE_DIR})
file(RELATIVE_PATH PARVONA_LAUNCHER_TO_BINARY /${PARVONA_GAMES_DIR} /${PARVONA_BINARY_DIR})
set(PARVONA_LAUNCHER_PATH ${CMAKE_INSTALL_PREFIX}/${PARVONA_GAMES_DIR}/parvona)

set(_made ${CMAKE_BINARY_DIR}/packaging)
set(_id io.github.parvona.parvona)
configure_file(packaging/parvona.in ${_made}/parvona @ONLY)
configure_file(packaging/${_id}.desktop.in ${_made}/${_id}.desktop @ONLY)
configure_file(packaging/${_id}.metainfo.xml.in ${_made}/${_id}.metainfo.xml @ONLY)
configure_file(packaging/changelog.in ${_made}/changelog @ONLY)

# Debian wants manual pages, the changelog and documents over 4 KiB compressed (as dh_compress
# does); -n keeps the bytes the same on every build.
set(_compressed)
foreach(src packaging/parvona.6 packaging/parvona-trace.6 packaging/parvona-check.6 ${_made}/changelog README.md
    docs/modding.md)
  get_filename_component(name ${src} NAME)
  get_filename_component(src ${src} ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
  add_custom_command(OUTPUT ${_made}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${src} ${_made}/gz/${name}
    COMMAND gzip -9nf ${_made}/gz/${name}
    COMMAND ${CMAKE_COMMAND} -E rename ${_made}/gz/${name}.gz ${_made}/${name}.gz
    DEPENDS ${src} VERBATIM)
  list(APPEND _compressed ${_made}/${name}.gz)
endforeach()
add_custom_target(parvona_compressed_docs ALL DEPENDS ${_compressed})

install(TARGETS parvona RUNTIME DESTINATION ${PARVONA_BINARY_DIR})
install(PROGRAMS ${_made}/parvona DESTINATION ${PARVONA_GAMES_DIR})
foreach(tool parvona-trace parvona-check)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${PARVONA_GAMES_DIR})
  endif()
endforeach()
install(DIRECTORY data/ DESTINATION ${PARVONA_SHARE_DIR}/data FILES_MATCHING PATTERN "*.bmp" PATTERN "*.wav")
install(FILES ${_made}/${_id}.desktop DESTINATION share/applications)
install(FILES ${_made}/${_id}.metainfo.xml DESTINATION share/metainfo)
foreach(size 32 48 64 128 256)
  install(FILES packaging/icons/parvona-${size}.png DESTINATION share/icons/hicolor/${size}x${size}/apps
    RENAME parvona.png)
endforeach()
install(FILES ${_made}/parvona.6.gz ${_made}/parvona-trace.6.gz ${_made}/parvona-check.6.gz DESTINATION share/man/man6)
# The README and the modding guide, which the installed parvona-check names.
install(FILES packaging/copyright ${_made}/changelog.gz ${_made}/README.md.gz ${_made}/modding.md.gz
  DESTINATION share/doc/parvona)
