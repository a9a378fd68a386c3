# Online play in the install and the package: parvona-online and parvona-server beside the
# launcher, and a systemd unit for the server, installed disabled (nothing enables it).
set(_made ${CMAKE_BINARY_DIR}/packaging)
foreach(program parvona-online parvona-server)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${PARVONA_GAMES_DIR})
  endif()
endforeach()
if(TARGET parvona-server)
  set(PARVONA_SERVER_PATH ${CMAKE_INSTALL_PREFIX}/${PARVONA_GAMES_DIR}/parvona-server)
  configure_file(packaging/parvona-server.service ${_made}/parvona-server.service @ONLY)
  install(FILES ${_made}/parvona-server.service DESTINATION lib/systemd/system)
endif()
