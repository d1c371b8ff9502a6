# The packages users install, made by CPack (scripts/package runs it):
#   Linux:   orvanta_<version>_<arch>.deb: the program and what a desktop reads, its
#            dependencies from the shared libraries it links (dpkg-shlibdeps); the package
#            for programs of your own (component devel) stays out of it
#   Windows: orvanta-<version>-win64.zip: the stripped exe, LICENSE and README.txt
set(CPACK_PACKAGE_NAME orvanta)
set(CPACK_PACKAGE_VENDOR "the Orvanta authors")
set(CPACK_PACKAGE_VERSION ${ORVANTA_VERSION_TEXT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "seven-segment clock in a small window")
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
  configure_file(${PROJECT_SOURCE_DIR}/packaging/README.txt ${PROJECT_BINARY_DIR}/README.txt @ONLY)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)
  install(TARGETS orvanta RUNTIME DESTINATION .)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENTS_ALL Unspecified)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION x11)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_PACKAGE_DESCRIPTION
      "Orvanta shows the time of day in a small fixed window as a liquid-crystal\n"
      "seven-segment clock, in the time zone and time format of the user's locale.")
  # A native package's changelog, in Debian's form, from the version and its date.
  execute_process(COMMAND date -u -R -d "${ORVANTA_RELEASE_DATE}" OUTPUT_VARIABLE ORVANTA_RELEASE_RFC2822
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
    COMMAND gzip -9nkf ${PROJECT_BINARY_DIR}/changelog
    DEPENDS ${PROJECT_BINARY_DIR}/changelog VERBATIM)
  add_custom_target(orv_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)
  install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/orvanta)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides RENAME orvanta
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides)
endif()
include(CPack)
