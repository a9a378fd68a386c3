# Reruns one golden script through the web build's trace tool under node and compares the
# output with the checked-in trace, byte for byte.
# -DNODE=node -DTRACE=parvona-trace.js -DDATA=dir-with-data -DSCRIPT=x.script -DGOLDEN=x.trace -DOUT=result
file(STRINGS "${SCRIPT}" argLine REGEX "^# args:" LIMIT_COUNT 1)
string(REPLACE "# args:" "" argLine "${argLine}")
separate_arguments(args UNIX_COMMAND "${argLine}")
execute_process(COMMAND "${NODE}" "${TRACE}" -C "${DATA}" ${args} --script "${SCRIPT}"
                OUTPUT_FILE "${OUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "node parvona-trace.js exited with ${status}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${GOLDEN}" "${OUT}" RESULT_VARIABLE differs)
if(differs)
  execute_process(COMMAND diff "${GOLDEN}" "${OUT}" OUTPUT_VARIABLE diffText)
  string(SUBSTRING "${diffText}" 0 3000 diffText)
  message(FATAL_ERROR "the web trace differs from ${GOLDEN}:\n${diffText}")
endif()
