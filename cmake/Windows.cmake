# What the Windows cross build takes from the Linux system, given explicitly: mingw-w64 does
# not search /usr/include, and must not, so the header-only JSON library comes in from its own
# folder, and GoogleTest is built from Debian's sources with the cross compiler. The program
# writes no PNG files there.

set(ORVANTA_NLOHMANN_DIR /usr/include/nlohmann CACHE PATH "nlohmann-json's headers")
if(NOT EXISTS ${ORVANTA_NLOHMANN_DIR}/json.hpp)
  message(FATAL_ERROR "no ${ORVANTA_NLOHMANN_DIR}/json.hpp: install nlohmann-json3-dev")
endif()
# A copy under the build tree, so that the include path holds nlohmann/ and nothing else.
set(orv_json_root ${CMAKE_BINARY_DIR}/third_party/include)
file(COPY ${ORVANTA_NLOHMANN_DIR} DESTINATION ${orv_json_root})
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${orv_json_root})
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)

if(ORVANTA_BUILD_TESTS)
  set(ORVANTA_GOOGLETEST_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources")
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${ORVANTA_GOOGLETEST_DIR} ${CMAKE_BINARY_DIR}/third_party/googletest
                   EXCLUDE_FROM_ALL SYSTEM)
endif()

# windows.h without its min and max macros and its rarely used parts; wide-character API.
add_compile_definitions(NOMINMAX WIN32_LEAN_AND_MEAN UNICODE _UNICODE)
