# Our own targets build with warnings as errors; third-party headers come in as SYSTEM.
function(orvanta_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual -Werror
    # GCC 12 reports std::variant and std::optional members as maybe-uninitialized at -O2
    # where they are not; clang's uninitialized checks still apply.
    $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
endfunction()
