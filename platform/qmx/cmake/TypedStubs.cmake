# Writes one QMX_TYPED_STUB(return type, name, (parameters)) line per typed declaration of the
# library's function header, so that every unimplemented function gets a stub of its own type.
#   cmake -DHEADER=<QMXFunctions.h> -DOUTPUT=<file> -P TypedStubs.cmake
file(STRINGS "${HEADER}" declarations REGEX "^QMX_API ")
set(lines "// Written from QMXFunctions.h by TypedStubs.cmake; not edited by hand.\n")
foreach(declaration IN LISTS declarations)
  if(NOT declaration MATCHES "^QMX_API (.+[ *])([A-Za-z0-9_]+)\\((.*)\\);$")
    message(FATAL_ERROR "TypedStubs: a declaration that is not on one line: ${declaration}")
  endif()
  string(STRIP "${CMAKE_MATCH_1}" result)
  string(APPEND lines "QMX_TYPED_STUB(${result}, ${CMAKE_MATCH_2}, (${CMAKE_MATCH_3}))\n")
endforeach()
file(WRITE "${OUTPUT}.new" "${lines}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
