# The program's size is most of its private memory: every page of its own file it touches is
# its alone. Code run once (reading definitions, the command line, saving, the accessibility
# bridge) is built for size; the tick's path keeps the build type's optimisation. Each
# function and object in a section of its own lets the linker drop what nothing calls.
set(ORVANTA_SIZE_OPTIMIZE OFF)
set(ORVANTA_OPTIMIZED "$<NOT:$<CONFIG:Debug>>")
if(NOT ORVANTA_SANITIZE AND NOT ORVANTA_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(ORVANTA_SIZE_OPTIMIZE ON)
  add_compile_options("$<${ORVANTA_OPTIMIZED}:-ffunction-sections;-fdata-sections>")
  add_link_options("$<${ORVANTA_OPTIMIZED}:LINKER:--gc-sections>")
endif()

# Builds the named sources of target (all of them when none is named) for size.
function(orvanta_cold target)
  if(NOT ORVANTA_SIZE_OPTIMIZE)
    return()
  endif()
  set(sources ${ARGN})
  if(sources)
    set_property(SOURCE ${sources} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS
                 "$<${ORVANTA_OPTIMIZED}:-Os>")
  else()
    target_compile_options(${target} PRIVATE "$<${ORVANTA_OPTIMIZED}:-Os>")
  endif()
endfunction()
