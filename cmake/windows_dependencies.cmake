# The libraries the build takes from Debian, for a Windows build from Linux.
# nlohmann/json and {fmt} are used as headers (third_party/fmt compiles
# {fmt}'s own part), so their Linux packages serve; but their include
# directory is /usr/include, which must not reach the cross compiler (it
# would find glibc's headers before mingw's). Each is seen through a
# directory of the build tree that holds a link to its headers alone.
# GoogleTest is built from Debian's sources (/usr/src/googletest).
set(qor_host_headers ${CMAKE_BINARY_DIR}/host-headers)
foreach(library nlohmann fmt)
  if(NOT EXISTS /usr/include/${library})
    message(FATAL_ERROR "/usr/include/${library} is missing: install nlohmann-json3-dev and libfmt-dev")
  endif()
  file(MAKE_DIRECTORY ${qor_host_headers})
  file(CREATE_LINK /usr/include/${library} ${qor_host_headers}/${library} SYMBOLIC)
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${qor_host_headers})
add_library(fmt::fmt INTERFACE IMPORTED)
set_target_properties(fmt::fmt PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${qor_host_headers})
set(GTest_FOUND TRUE)
