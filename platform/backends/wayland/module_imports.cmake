# cmake -DNM=... -DMODULE=wayland.so -DARCHIVE=liborv_wayland.a -DOUTPUT=file.rsp -P module_imports.cmake
#
# What the Wayland module takes from the program that loads it: its undefined symbols of
# namespace orv (the host's, posix's, the a11y bridge's), written to OUTPUT as the program's
# linker options: each required to be defined there (a missing one fails the program's link,
# not a run on Wayland) and exported to the module.
#
# The module must hold no state of that code: a variable of namespace orv defined in a header
# (inline, a static in an inline function, a template's static member) would be one copy in
# the program and another, hidden, in the module. The backend's objects (ARCHIVE) have none.
function(symbols out)
  execute_process(COMMAND ${NM} ${ARGN} OUTPUT_VARIABLE text COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" lines "${text}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()
set(ours "^((typeinfo|typeinfo name|vtable|VTT|guard variable) for |(non-)?virtual thunk to )?orv::")

symbols(mangled -D --undefined-only --format=just-symbols ${MODULE})
symbols(demangled -D --undefined-only --format=just-symbols --demangle ${MODULE})
set(options "")
foreach(symbol IN ZIP_LISTS mangled demangled)
  if(symbol_1 MATCHES "${ours}")
    string(APPEND options "--require-defined=${symbol_0}\n--export-dynamic-symbol=${symbol_0}\n")
  endif()
endforeach()

# Weak and unique objects (nm's V and u) are what headers define.
symbols(defined --defined-only --format=posix --demangle ${ARCHIVE})
foreach(line IN LISTS defined)
  if(line MATCHES "^(.+) [uV] [0-9a-f]+( [0-9a-f]+)?$")
    set(name "${CMAKE_MATCH_1}")
    if(name MATCHES "^(guard variable for )?orv::")
      message(FATAL_ERROR "the Wayland module would keep a copy of its own of ${name}, which "
        "the program has too: define it in one .cpp of the program's libraries")
    endif()
  endif()
endforeach()

file(WRITE ${OUTPUT} "${options}")
