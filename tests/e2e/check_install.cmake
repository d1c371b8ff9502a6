# cmake -DBUILD_DIR=... -DPREFIX=... -DHOMEPAGE=... -DBUG_URL=... -DWAYLAND_MODULE=... -P check_install.cmake
# (WAYLAND_MODULE: the program's Wayland module, from the prefix)
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
foreach(f bin/orvanta ${WAYLAND_MODULE} share/applications/org.orvanta.Orvanta.desktop
          share/metainfo/org.orvanta.Orvanta.metainfo.xml share/man/man1/orvanta.1.gz
          share/doc/orvanta/copyright share/icons/hicolor/16x16/apps/orvanta.png
          share/icons/hicolor/24x24/apps/orvanta.png
          share/icons/hicolor/32x32/apps/orvanta.png share/icons/hicolor/48x48/apps/orvanta.png
          share/icons/hicolor/256x256/apps/orvanta.png share/orvanta/orvanta.ico)
  if(NOT EXISTS "${PREFIX}/${f}")
    message(FATAL_ERROR "expected ${PREFIX}/${f} after installing")
  endif()
endforeach()
file(READ "${PREFIX}/share/applications/org.orvanta.Orvanta.desktop" desktop)
if(NOT desktop MATCHES "Exec=orvanta" OR NOT desktop MATCHES "Icon=orvanta")
  message(FATAL_ERROR "the desktop entry does not start orvanta with its icon:\n${desktop}")
endif()

# What a desktop and a distribution check, on the installed files: each must pass without a
# word of complaint (man's warnings go to stderr with status 0).
set(share "${PREFIX}/share")
foreach(check
    "desktop-file-validate;${share}/applications/org.orvanta.Orvanta.desktop"
    "appstreamcli;validate;--no-net;--no-color;${share}/metainfo/org.orvanta.Orvanta.metainfo.xml"
    "man;--warnings;-E;UTF-8;-l;${share}/man/man1/orvanta.1.gz")
  execute_process(COMMAND ${check} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  list(GET check 0 tool)
  if(tool STREQUAL "appstreamcli")
    set(err "")  # it reports success on stdout and problems with a non-zero status
  elseif(tool STREQUAL "desktop-file-validate")
    set(err "${err}${out}")
  endif()
  if(NOT status EQUAL 0 OR NOT err STREQUAL "")
    list(JOIN check " " command)
    message(FATAL_ERROR "${command}: status ${status}\n${out}${err}")
  endif()
endforeach()

# The project's addresses, where each convention asks for them.
execute_process(COMMAND gzip -dc "${share}/man/man1/orvanta.1.gz" OUTPUT_VARIABLE manual)
file(READ "${share}/metainfo/org.orvanta.Orvanta.metainfo.xml" metainfo)
function(expect what text expected)
  string(FIND "${text}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the ${what} lacks ${expected}")
  endif()
endfunction()
expect(metainfo "${metainfo}" "<url type=\"homepage\">${HOMEPAGE}</url>")
expect(metainfo "${metainfo}" "<url type=\"bugtracker\">${BUG_URL}</url>")
expect("manual page" "${manual}" "<${HOMEPAGE}>")
expect("manual page" "${manual}" "<${BUG_URL}>")
