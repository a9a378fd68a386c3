# The Debian package, made by CPack from the install rules (scripts/package builds it).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME parvona)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Parvona developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two-player head-volley arcade game")
# CPack indents each line; Debian wants them under 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Two characters stand on either side of a net and play a beach ball with"
  "their heads; when the ball lands, the player on the other side scores."
  "Play against the computer, or against a friend at the same keyboard or"
  "with two game pads."
  ""
  "Player 1 serves by heading the ball that hangs over them; whoever scores"
  "serves next, so the CPU serves after it scores. The first to 15 points"
  "wins and the next match starts at once. M switches between playing the"
  "CPU and two players.")
# parvona_VERSION_ARCH.deb: a native package, so no Debian revision.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PARVONA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PARVONA_HOMEPAGE}")
# Dependencies come from the binaries themselves, through dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_PARVONA_OBJCOPY "${CMAKE_OBJCOPY}")
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/drop-comment.cmake)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
