# Online play in the install and the package: parvona-online and parvona-server beside the
# launcher, and systemd units for the server, installed disabled (nothing enables them).
set(_made ${CMAKE_BINARY_DIR}/packaging)
foreach(program parvona-online parvona-server)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${PARVONA_GAMES_DIR})
  endif()
endforeach()
if(TARGET parvona-server)
  # libwebsockets loads its libev loop as a plugin, which dpkg-shlibdeps cannot see.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libwebsockets-evlib-ev")
  set(PARVONA_SERVER_PATH ${CMAKE_INSTALL_PREFIX}/${PARVONA_GAMES_DIR}/parvona-server)
  # The single server, and the template for several on one host (one shard each).
  foreach(unit parvona-server.service parvona-server@.service)
    configure_file(packaging/${unit} ${_made}/${unit} @ONLY)
    install(FILES ${_made}/${unit} DESTINATION lib/systemd/system)
  endforeach()
endif()
# Their manual pages, gzipped at build time as dh_installman would.
foreach(program parvona-online parvona-server)
  if(TARGET ${program} AND EXISTS ${PROJECT_SOURCE_DIR}/packaging/${program}.6)
    add_custom_command(OUTPUT ${_made}/${program}.6.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/${program}.6 ${_made}/gz/${program}.6
      COMMAND gzip -9nf ${_made}/gz/${program}.6
      COMMAND ${CMAKE_COMMAND} -E rename ${_made}/gz/${program}.6.gz ${_made}/${program}.6.gz
      DEPENDS ${PROJECT_SOURCE_DIR}/packaging/${program}.6 VERBATIM)
    string(REPLACE "-" "_" _target ${program}_manual)
    add_custom_target(${_target} ALL DEPENDS ${_made}/${program}.6.gz)
    install(FILES ${_made}/${program}.6.gz DESTINATION share/man/man6)
  endif()
endforeach()
