# Reruns one golden script through parvona-trace and compares the output
# with the checked-in trace, byte for byte.
# -DTRACE=tool -DDATA=dir-with-data -DSCRIPT=x.script -DGOLDEN=x.trace -DOUT=result
# [-DRUNNER=program]: runs the tool through it (node for the web build's parvona-trace.js).
# [-DHASHES=x.hashes]: runs with --hash and compares each tick's state hash ("TICK HASH" per
# line) with that file instead of the trace with GOLDEN.
# The script's own options are on its first line, "# args: ..." (scripts/common.sh trace_args).
file(READ "${SCRIPT}" head LIMIT 1000)
set(argLine "")
if(head MATCHES "^# args:([^\n]*)")
  set(argLine "${CMAKE_MATCH_1}")
endif()
separate_arguments(args UNIX_COMMAND "${argLine}")
if(HASHES)
  list(APPEND args --hash)
endif()
set(command "${TRACE}")
if(RUNNER)
  set(command "${RUNNER}" "${TRACE}")
endif()
execute_process(COMMAND ${command} -C "${DATA}" ${args} --script "${SCRIPT}"
                OUTPUT_FILE "${OUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${command} exited with ${status}")
endif()
if(HASHES)
  # The tick and the last column of every line but the header.
  file(STRINGS "${OUT}" lines)
  set(hashText "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([0-9]+) .* ([0-9a-f]+)$")
      string(APPEND hashText "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}\n")
    endif()
  endforeach()
  file(WRITE "${OUT}.hashes" "${hashText}")
  set(GOLDEN "${HASHES}")
  set(OUT "${OUT}.hashes")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${GOLDEN}" "${OUT}" RESULT_VARIABLE differs)
if(differs)
  execute_process(COMMAND diff "${GOLDEN}" "${OUT}" OUTPUT_VARIABLE diffText)
  string(SUBSTRING "${diffText}" 0 3000 diffText)
  message(FATAL_ERROR "trace differs from ${GOLDEN}:\n${diffText}")
endif()
