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
if(TARGET parvona-server AND EXISTS ${PROJECT_SOURCE_DIR}/packaging/parvona-server.6)
  add_custom_command(OUTPUT ${_made}/parvona-server.6.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/parvona-server.6 ${_made}/gz/parvona-server.6
    COMMAND gzip -9nf ${_made}/gz/parvona-server.6
    COMMAND ${CMAKE_COMMAND} -E rename ${_made}/gz/parvona-server.6.gz ${_made}/parvona-server.6.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/parvona-server.6 VERBATIM)
  add_custom_target(parvona_server_manual ALL DEPENDS ${_made}/parvona-server.6.gz)
  install(FILES ${_made}/parvona-server.6.gz DESTINATION share/man/man6)
endif()
