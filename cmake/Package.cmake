# The installed package: the libraries, their public headers, and an OrvantaConfig.cmake that
# exports them as Orvanta::<name> for find_package(Orvanta). A library joins the package with
# one orvanta_export() line below; DEPENDS names the packages its own links need, which the
# config then finds with find_dependency; PKG_CONFIG PREFIX MODULES... a pkg-config target
# (PkgConfig::PREFIX) the config makes again with pkg_check_modules.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ORVANTA_INCLUDE_DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orvanta)
set(ORVANTA_CMAKE_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Orvanta)
set(ORVANTA_PACKAGE_DEPENDENCIES "")
set(ORVANTA_PKG_CONFIG_MODULES "")

# Debug information names this machine's source and build folders; installed copies go
# without it, as distributions ship them.
function(orvanta_strip_installed target destination)
  install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/$<TARGET_FILE_NAME:${target}>\"
    COMMAND_ERROR_IS_FATAL ANY)")
endfunction()

function(orvanta_export target name)
  cmake_parse_arguments(E "" "" "DEPENDS;PKG_CONFIG" ${ARGN})
  # Our targets name the source tree as their include directory; that holds only while
  # building here. Installed, the headers are under include/orvanta, with the same layout.
  get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
  set(wrapped "")
  foreach(dir IN LISTS dirs)
    if(dir MATCHES "^\\$<")
      list(APPEND wrapped "${dir}")
    else()
      list(APPEND wrapped "$<BUILD_INTERFACE:${dir}>")
    endif()
  endforeach()
  if(dirs)
    set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${wrapped}")
  endif()
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${name})
  # The headers are C++20; a program that links a target compiles as C++20 at least.
  target_compile_features(${target} PUBLIC cxx_std_20)
  install(TARGETS ${target} EXPORT OrvantaTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    INCLUDES DESTINATION ${ORVANTA_INCLUDE_DESTINATION})
  orvanta_strip_installed(${target} ${CMAKE_INSTALL_LIBDIR})
  set(deps ${ORVANTA_PACKAGE_DEPENDENCIES} ${E_DEPENDS})
  if(E_PKG_CONFIG)
    list(APPEND deps PkgConfig)
    list(POP_FRONT E_PKG_CONFIG prefix)
    list(JOIN E_PKG_CONFIG " " modules)
    set(ORVANTA_PKG_CONFIG_MODULES "${ORVANTA_PKG_CONFIG_MODULES}if(NOT TARGET PkgConfig::${prefix})
  pkg_check_modules(${prefix} REQUIRED IMPORTED_TARGET ${modules})
endif()
" PARENT_SCOPE)
  endif()
  list(REMOVE_DUPLICATES deps)
  set(ORVANTA_PACKAGE_DEPENDENCIES "${deps}" PARENT_SCOPE)
endfunction()

orvanta_export(orv_model model)
orvanta_export(orv_raster_core raster_core)
orvanta_export(orv_raster raster)
orvanta_export(orv_definition definition DEPENDS nlohmann_json)
orvanta_export(orv_host host)
orvanta_export(orv_lcd lcd)
orvanta_export(orv_headless headless DEPENDS PNG)
if(TARGET orv_desktop)
  orvanta_export(orv_posix posix)
  orvanta_export(orv_x11 x11 PKG_CONFIG XCB ${ORVANTA_XCB_MODULES})
  orvanta_export(orv_wayland wayland PKG_CONFIG WAYLAND ${ORVANTA_WAYLAND_MODULES})
  orvanta_export(orv_desktop desktop)
endif()

# The program app/ installs, likewise.
if(TARGET orvanta)
  orvanta_strip_installed(orvanta bin)
endif()

# Every header of the control and the platform, in the source tree's layout, so the
# includes read the same inside this tree and outside it.
# The Windows program's folders are not the Linux package's, and the definition reader's own
# headers (definition_*.h) are no part of its interface.
set(header_excludes PATTERN win32 EXCLUDE PATTERN gdi EXCLUDE PATTERN "definition_*.h" EXCLUDE)
if(NOT TARGET orv_desktop)
  foreach(backend wayland x11 posix desktop)
    list(APPEND header_excludes PATTERN ${backend} EXCLUDE)
  endforeach()
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/lcd ${PROJECT_SOURCE_DIR}/platform
  DESTINATION ${ORVANTA_INCLUDE_DESTINATION}
  FILES_MATCHING PATTERN "*.h" ${header_excludes})

install(EXPORT OrvantaTargets NAMESPACE Orvanta:: DESTINATION ${ORVANTA_CMAKE_DESTINATION})

set(ORVANTA_FIND_DEPENDENCIES "")
foreach(dep IN LISTS ORVANTA_PACKAGE_DEPENDENCIES)
  string(APPEND ORVANTA_FIND_DEPENDENCIES "find_dependency(${dep})\n")
endforeach()
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/OrvantaConfig.cmake.in
  ${PROJECT_BINARY_DIR}/package/OrvantaConfig.cmake
  INSTALL_DESTINATION ${ORVANTA_CMAKE_DESTINATION})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/OrvantaConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/package/OrvantaConfig.cmake
  ${PROJECT_BINARY_DIR}/package/OrvantaConfigVersion.cmake
  ${PROJECT_SOURCE_DIR}/cmake/Embed.cmake
  ${PROJECT_SOURCE_DIR}/cmake/EmbedScript.cmake
  DESTINATION ${ORVANTA_CMAKE_DESTINATION})
