# The installed package (install component devel, which the .deb leaves out): the libraries, their public headers, and an OrvantaConfig.cmake that
# exports them as Orvanta::<name> for find_package(Orvanta). A library joins the package with
# one orvanta_export() line below and is a component of find_package(Orvanta COMPONENTS ...);
# DEPENDS names the packages its own links need, which the config then finds with
# find_dependency when the component is asked for; PKG_CONFIG PREFIX MODULES... a pkg-config
# target (PkgConfig::PREFIX) the config makes again with pkg_check_modules.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ORVANTA_INCLUDE_DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orvanta)
set(ORVANTA_CMAKE_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Orvanta)
set(ORVANTA_PKG_CONFIG_DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
set(ORVANTA_COMPONENT_TABLE "")
# The pkg-config files name the prefix from where they lie, so that an install moved
# elsewhere still works, as the CMake package does.
string(REGEX REPLACE "[^/]+" ".." ORVANTA_PC_TO_PREFIX ${ORVANTA_PKG_CONFIG_DESTINATION})
# The pkg-config module of each package a component needs (nlohmann-json is compiled into
# the definition library, from headers only).
set(ORVANTA_PKG_CONFIG_OF_PNG libpng)
set(ORVANTA_PKG_CONFIG_OF_nlohmann_json "")
# The date library has no pkg-config module: its archive's users link its library by name.
set(ORVANTA_PKG_CONFIG_OF_date "")
set(ORVANTA_PKG_CONFIG_LIBS_OF_date -ldate-tz)
set(ORVANTA_COMPONENTS "")

# Debug information names this machine's source and build folders; installed copies go
# without it, and without the compiler's .comment, as distributions ship them.
function(orvanta_strip_installed target destination)
  cmake_parse_arguments(S "" "COMPONENT" "" ${ARGN})
  if(NOT S_COMPONENT)
    set(S_COMPONENT Unspecified)
  endif()
  install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug --remove-section=.comment
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/$<TARGET_FILE_NAME:${target}>\"
    COMMAND_ERROR_IS_FATAL ANY)" COMPONENT ${S_COMPONENT})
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
  # The headers are C++20; a program that links a target compiles as C++20 at least. A
  # headers-only target has no archive to install or strip.
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_compile_features(${target} INTERFACE cxx_std_20)
  else()
    target_compile_features(${target} PUBLIC cxx_std_20)
  endif()
  install(TARGETS ${target} EXPORT OrvantaTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT devel
    INCLUDES DESTINATION ${ORVANTA_INCLUDE_DESTINATION})
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    orvanta_strip_installed(${target} ${CMAKE_INSTALL_LIBDIR} COMPONENT devel)
  endif()
  # The component: the other components it links (its requirements, found with it) and the
  # packages only it needs, so find_package(Orvanta COMPONENTS lcd) looks for nothing of X11.
  # A static library's private links are its users' links too; named plainly, not as
  # $<LINK_ONLY:...>, which Meson's reader of CMake packages drops.
  get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
  string(REGEX REPLACE "\\$<LINK_ONLY:([^>]+)>" "\\1" links "${links}")
  if(links)
    set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${links}")
  endif()
  set(requires "")
  foreach(link IN LISTS links)
    if(TARGET ${link} AND link MATCHES "^orv_")
      get_target_property(required ${link} EXPORT_NAME)
      if(NOT required)
        message(FATAL_ERROR "orvanta_export(${target}): export ${link} first")
      endif()
      list(APPEND requires ${required})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES requires)
  set(table "${ORVANTA_COMPONENT_TABLE}set(_Orvanta_${name}_requires ${requires})
set(_Orvanta_${name}_packages ${E_DEPENDS})
")
  if(E_PKG_CONFIG)
    list(JOIN E_PKG_CONFIG " " modules)
    string(APPEND table "set(_Orvanta_${name}_pkg_config ${modules})\n")
  endif()
  set(ORVANTA_COMPONENT_TABLE "${table}" PARENT_SCOPE)

  # Its pkg-config file, orvanta-<name>.pc, from the same lists: the components it links,
  # its pkg-config modules, its packages' modules. Everything is static, so all are Requires.
  set(pc_requires "")
  foreach(required IN LISTS requires)
    list(APPEND pc_requires orvanta-${required})
  endforeach()
  if(E_PKG_CONFIG)
    list(SUBLIST E_PKG_CONFIG 1 -1 modules)
    list(APPEND pc_requires ${modules})
  endif()
  set(pc_package_libs "")
  foreach(package IN LISTS E_DEPENDS)
    list(APPEND pc_requires ${ORVANTA_PKG_CONFIG_OF_${package}})
    list(APPEND pc_package_libs ${ORVANTA_PKG_CONFIG_LIBS_OF_${package}})
  endforeach()
  list(JOIN pc_requires ", " pc_requires)
  set(pc_libs "")
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    set(pc_libs "-L\${libdir} -l${target}")
  endif()
  foreach(lib IN LISTS pc_package_libs)
    string(APPEND pc_libs " ${lib}")
  endforeach()
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/package/orvanta-${name}.pc @ONLY CONTENT
"prefix=\${pcfiledir}/${ORVANTA_PC_TO_PREFIX}
libdir=\${prefix}/${CMAKE_INSTALL_LIBDIR}
includedir=\${prefix}/${ORVANTA_INCLUDE_DESTINATION}

Name: orvanta-${name}
Description: Orvanta's ${name} component (C++20)
Version: ${PROJECT_VERSION}
Requires: ${pc_requires}
Libs: ${pc_libs}
Cflags: -I\${includedir}
")
  set(ORVANTA_COMPONENTS ${ORVANTA_COMPONENTS} ${name} PARENT_SCOPE)

  install(FILES ${PROJECT_BINARY_DIR}/package/orvanta-${name}.pc
          DESTINATION ${ORVANTA_PKG_CONFIG_DESTINATION} COMPONENT devel)

  # Its public headers (orvanta_public_headers), in the tree's layout.
  get_property(headers TARGET ${target} PROPERTY ORVANTA_PUBLIC_HEADERS)
  foreach(header IN LISTS headers)
    get_filename_component(folder ${header} DIRECTORY)
    install(FILES ${PROJECT_SOURCE_DIR}/${header}
            DESTINATION ${ORVANTA_INCLUDE_DESTINATION}/${folder} COMPONENT devel)
  endforeach()
endfunction()

orvanta_export(orv_model model)
orvanta_export(orv_raster_core raster_core)
orvanta_export(orv_raster raster)
orvanta_export(orv_definition definition DEPENDS nlohmann_json)
orvanta_export(orv_host host DEPENDS date)
orvanta_export(orv_lcd lcd)
orvanta_export(orv_backend_common backend_common)
orvanta_export(orv_headless headless DEPENDS PNG)
if(TARGET orv_desktop)
  orvanta_export(orv_a11y a11y)
  orvanta_export(orv_posix posix)
  orvanta_export(orv_x11 x11 PKG_CONFIG XCB ${ORVANTA_XCB_MODULES})
  orvanta_export(orv_wayland wayland PKG_CONFIG WAYLAND ${ORVANTA_WAYLAND_MODULES})
  orvanta_export(orv_desktop desktop)
endif()

# The program app/ installs, and its Wayland module, likewise.
if(TARGET orvanta)
  orvanta_strip_installed(orvanta ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET orvanta AND TARGET orv_wayland_module)
  orvanta_strip_installed(orv_wayland_module ${ORVANTA_MODULE_DESTINATION})
endif()

install(EXPORT OrvantaTargets NAMESPACE Orvanta:: DESTINATION ${ORVANTA_CMAKE_DESTINATION}
        COMPONENT devel)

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
  DESTINATION ${ORVANTA_CMAKE_DESTINATION} COMPONENT devel)
