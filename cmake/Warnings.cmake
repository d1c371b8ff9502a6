# Our own targets build with warnings as errors; third-party headers come in as SYSTEM.
function(orvanta_warnings target)
  set(flags -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual -Werror)
  # C++ alone: the only C is wayland-scanner's generated protocol code.
  target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${flags}>"
    # GCC 12 reports std::variant and std::optional members as maybe-uninitialized at -O2
    # where they are not; clang's uninitialized checks still apply.
    $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
endfunction()
