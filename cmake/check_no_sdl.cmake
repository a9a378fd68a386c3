# Fails when a file under DIR includes an SDL header: the court and the tables are pure C++.
file(GLOB_RECURSE files "${DIR}/*.h" "${DIR}/*.cpp")
foreach(file ${files})
  file(STRINGS "${file}" hits REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*/)?SDL")
  if(hits)
    message(FATAL_ERROR "${file} includes SDL (${hits}); this folder must not know about SDL")
  endif()
endforeach()
