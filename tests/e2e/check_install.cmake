# cmake -DBUILD_DIR=... -DPREFIX=... -P check_install.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
foreach(f bin/orvanta share/applications/orvanta.desktop
          share/icons/hicolor/16x16/apps/orvanta.png share/icons/hicolor/32x32/apps/orvanta.png
          share/orvanta/orvanta.ico)
  if(NOT EXISTS "${PREFIX}/${f}")
    message(FATAL_ERROR "expected ${PREFIX}/${f} after installing")
  endif()
endforeach()
file(READ "${PREFIX}/share/applications/orvanta.desktop" desktop)
if(NOT desktop MATCHES "Exec=orvanta" OR NOT desktop MATCHES "Icon=orvanta")
  message(FATAL_ERROR "the desktop entry does not start orvanta with its icon:\n${desktop}")
endif()
