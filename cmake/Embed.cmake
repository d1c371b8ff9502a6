# SPDX-License-Identifier: MIT
# Turns a text file into a C++ source that defines one std::string_view, so the program
# carries its stored definitions and reads no files at run time. Installed with the package,
# so programs built on it embed their own definitions the same way.
#
#   orvanta_embed_text(target input symbol)
#     defines `extern const std::string_view orv::embedded::<symbol>` in target, and gives the
#     target the header that declares it: #include "embedded/<symbol>.h".
set(ORVANTA_EMBED_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/EmbedScript.cmake")

function(orvanta_embed_text target input symbol)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/embedded/${symbol}.cpp")
  set(header "${CMAKE_CURRENT_BINARY_DIR}/orvanta_embedded/embedded/${symbol}.h")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSYMBOL=${symbol} -DHEADER=${header}
                  -P "${ORVANTA_EMBED_SCRIPT}" COMMAND_ERROR_IS_FATAL ANY)
  # Public within the build: the tests reach a library's text as its own code does.
  target_include_directories(${target} PUBLIC "$<BUILD_INTERFACE:${CMAKE_CURRENT_BINARY_DIR}/orvanta_embedded>")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${out} -DSYMBOL=${symbol}
            -P "${ORVANTA_EMBED_SCRIPT}"
    DEPENDS "${input}" "${ORVANTA_EMBED_SCRIPT}"
    COMMENT "Embedding ${input}")
  target_sources(${target} PRIVATE "${out}")
endfunction()
