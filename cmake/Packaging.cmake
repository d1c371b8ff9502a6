# The packages users install, made by CPack (scripts/package runs it):
#   Linux:   orvanta_<version>_<arch>.deb: the program and what a desktop reads, its
#            dependencies from the shared libraries it links (dpkg-shlibdeps);
#            orvanta-dev_<version>_<arch>.deb: the package for programs of your own
#            (install component devel)
#   Windows: orvanta-<version>-win64.zip: the stripped exe, LICENSE and README.txt
set(CPACK_PACKAGE_NAME orvanta)
set(CPACK_PACKAGE_VENDOR "the Orvanta authors")
set(CPACK_PACKAGE_VERSION ${ORVANTA_VERSION_TEXT})
# The domain is the one the AppStream id (org.orvanta.Orvanta) names.
set(ORVANTA_MAINTAINER "the Orvanta authors <authors@orvanta.org>" CACHE STRING
    "The packages' maintainer, name and address")
set(CPACK_PACKAGE_CONTACT "${ORVANTA_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME orvanta-${ORVANTA_VERSION_TEXT}-win64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  # CRLF, which every Notepad shows as lines. LICENSE: the project's, then the notices of
  # the libraries linked into the exe.
  set(ORVANTA_README_TITLE "Orvanta ${ORVANTA_VERSION_TEXT} for Windows")
  string(LENGTH "${ORVANTA_README_TITLE}" length)
  string(REPEAT "=" ${length} ORVANTA_README_UNDERLINE)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/README.txt ${PROJECT_BINARY_DIR}/README.txt
                 @ONLY NEWLINE_STYLE CRLF)
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
  file(READ ${PROJECT_SOURCE_DIR}/packaging/windows-notices.txt notices)
  string(REPLACE "\n" "\r\n" license "${license}${notices}")
  file(WRITE ${PROJECT_BINARY_DIR}/LICENSE "${license}")
  install(FILES ${PROJECT_BINARY_DIR}/LICENSE ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)
  install(TARGETS orvanta RUNTIME DESTINATION .)
else()
  set(CPACK_GENERATOR DEB)
  # Two packages: orvanta, the program (install component Unspecified), and orvanta-dev,
  # the package for programs of your own (devel).
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING IGNORE)
  set(CPACK_COMPONENTS_ALL Unspecified devel)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ORVANTA_HOMEPAGE}")
  set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME orvanta)
  set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_SECTION x11)
  set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_SHLIBDEPS ON)
  # Each package's synopsis, then its long description, in one string (a list's lines would
  # be joined with ';'). CPack would put a CPACK_PACKAGE_DESCRIPTION_SUMMARY before both.
  set(CPACK_DEBIAN_UNSPECIFIED_DESCRIPTION "seven-segment clock in a small window
Orvanta shows the time of day in a small fixed window as a liquid-crystal
seven-segment clock, in the time zone and time format of the user's locale.")
  set(CPACK_DEBIAN_DEVEL_PACKAGE_NAME orvanta-dev)
  set(CPACK_DEBIAN_DEVEL_PACKAGE_SECTION libdevel)
  # What the installed CMake and pkg-config files find: each component's packages
  # (cmake/Package.cmake) as Debian names them.
  set(CPACK_DEBIAN_DEVEL_PACKAGE_DEPENDS "nlohmann-json3-dev, libhowardhinnant-date-dev, libpng-dev, pkg-config, libxcb1-dev, \
libxcb-shm0-dev, libxcb-xrm-dev, libwayland-dev, libdecor-0-dev")
  set(CPACK_DEBIAN_DEVEL_DESCRIPTION "LCD clock control and its host for programs of your own
The static, position-independent libraries of Orvanta's seven-segment clock
control, the host that runs its windows, and the headless, X11 and Wayland
backends, with their headers, a CMake package (find_package(Orvanta)) and
pkg-config files (orvanta-<component>).")
  # A native package's changelog, in Debian's form, from the version and its date.
  execute_process(COMMAND date -u -R -d "${ORVANTA_RELEASE_DATE}" OUTPUT_VARIABLE ORVANTA_RELEASE_RFC2822
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
    COMMAND gzip -9nkf ${PROJECT_BINARY_DIR}/changelog
    DEPENDS ${PROJECT_BINARY_DIR}/changelog VERBATIM)
  add_custom_target(orv_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)
  # Each package carries its own copy of the notices and the changelog, as Debian asks.
  foreach(package IN ITEMS orvanta orvanta-dev)
    if(package STREQUAL orvanta)
      set(component Unspecified)
    else()
      set(component devel)
      install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright
              DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
    endif()
    install(FILES ${PROJECT_BINARY_DIR}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
  endforeach()
endif()
include(CPack)
