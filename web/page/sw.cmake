# Writes the site's sw.js from sw.js.in with the files it keeps and a version made from their
# contents: any change to the site gives a new worker with a cache of its own.
#   cmake -DSITE=DIR -DTEMPLATE=sw.js.in -DGAME=a,b -DONLINE=c,d -P sw.cmake
# GAME must all be in SITE; ONLINE may be missing (the site's zip has no online page).
foreach(var SITE TEMPLATE GAME ONLINE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "sw.cmake: -D${var} is missing")
  endif()
endforeach()

string(REPLACE "," ";" GAME "${GAME}")
string(REPLACE "," ";" ONLINE "${ONLINE}")

file(SHA256 "${TEMPLATE}" listing)
string(APPEND listing "\n")
foreach(name IN LISTS GAME ONLINE)
  if(EXISTS "${SITE}/${name}")
    file(SHA256 "${SITE}/${name}" hash)
  elseif(name IN_LIST GAME)
    message(FATAL_ERROR "sw.cmake: ${SITE}/${name} is missing")
  else()
    set(hash "-")
  endif()
  string(APPEND listing "${name} ${hash}\n")
endforeach()
string(SHA256 version "${listing}")
string(SUBSTRING "${version}" 0 16 PARVONA_SW_VERSION)

# JSON arrays, which sw.js reads as they are.
foreach(var GAME ONLINE)
  list(TRANSFORM ${var} PREPEND "\"" OUTPUT_VARIABLE quoted)
  list(TRANSFORM quoted APPEND "\"")
  list(JOIN quoted ", " PARVONA_SW_${var})
endforeach()
configure_file("${TEMPLATE}" "${SITE}/sw.js" @ONLY)
