# orvanta_public_headers(target header...): the headers of a library that the installed
# package carries, relative to the calling folder. Only these are installed (cmake/Package.cmake,
# under include/orvanta in the tree's layout); every other header, internal or a test seam,
# stays in the tree. Each listed header must reach only listed ones (tests/e2e/clocks checks).
function(orvanta_public_headers target)
  set(paths "")
  foreach(header IN LISTS ARGN)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${header})
      message(FATAL_ERROR "orvanta_public_headers(${target}): no ${header} here")
    endif()
    cmake_path(SET full NORMALIZE "${CMAKE_CURRENT_SOURCE_DIR}/${header}")
    file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${full})
    list(APPEND paths ${path})
  endforeach()
  set_property(TARGET ${target} APPEND PROPERTY ORVANTA_PUBLIC_HEADERS ${paths})
endfunction()
