# Runs one comparison program built on Debian's SDL and on the handheld backend with the
# same arguments and fails unless both succeed and write the same bytes.
#   DEBIAN, OWN  the two programs
#   OUT          output file prefix (.debian and .own are added)
#   ARGS         arguments, separated by |
#   OUT_LAST     the output file goes last instead of first
#   PREFIX       a directory the mixer program runs the game from (goes first)
string(REPLACE "|" ";" args "${ARGS}")
foreach(side debian own)
  if(side STREQUAL "debian")
    set(program "${DEBIAN}")
  else()
    set(program "${OWN}")
  endif()
  set(out "${OUT}.${side}")
  if(OUT_LAST)
    set(command "${program}" ${args} "${out}")
  elseif(PREFIX)
    set(command "${program}" "${PREFIX}" "${out}" ${args})
  else()
    set(command "${program}" "${out}" ${args})
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env SDL_VIDEODRIVER=dummy ${command}
                  RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${program} failed (${status}): ${errors}")
  endif()
endforeach()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUT}.debian" "${OUT}.own" RESULT_VARIABLE differs)
if(differs)
  execute_process(COMMAND diff --text "${OUT}.debian" "${OUT}.own" OUTPUT_VARIABLE diffText)
  string(SUBSTRING "${diffText}" 0 4000 diffText)
  message(FATAL_ERROR "the backend differs from Debian's SDL (${OUT}.debian, ${OUT}.own):\n${diffText}")
endif()
