# The one version number is project()'s; everything else is made from it here.
#   ORVANTA_VERSION_TEXT   "1.00": major, then the minor as two digits (and .patch when not 0),
#                          the form the program, its version block and the packages show
#   ORVANTA_VERSION_COMMAS "1, 0, 0, 0": the version block's fixed version
set(_minor "0${PROJECT_VERSION_MINOR}")
string(LENGTH "${_minor}" _length)
math(EXPR _from "${_length} - 2")
string(SUBSTRING "${_minor}" ${_from} 2 _minor)
set(ORVANTA_VERSION_TEXT "${PROJECT_VERSION_MAJOR}.${_minor}")
if(PROJECT_VERSION_PATCH)
  string(APPEND ORVANTA_VERSION_TEXT ".${PROJECT_VERSION_PATCH}")
endif()
# The day this version was released, for the manual page and the AppStream metainfo.
set(ORVANTA_RELEASE_DATE 2026-12-18)
set(ORVANTA_VERSION_COMMAS
    "${PROJECT_VERSION_MAJOR}, ${PROJECT_VERSION_MINOR}, ${PROJECT_VERSION_PATCH}, 0")

# For the tests that are not CTest's (tests/windows/run.sh, the package's): the two forms.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/version.txt
     CONTENT "@ORVANTA_VERSION_TEXT@\n@PROJECT_VERSION@\n" @ONLY)
