# SPDX-License-Identifier: MIT
#   cmake -DSYMBOL=name [-DHEADER=embedded/name.h] [-DINPUT=file -DOUTPUT=name.cpp] -P EmbedScript.cmake
# HEADER: writes the header that declares orv::embedded::<name>; INPUT and OUTPUT: the source
# that defines it as the file's text. Build systems other than CMake call it as it is.
if(DEFINED HEADER)
  file(CONFIGURE OUTPUT "${HEADER}" CONTENT "#pragma once
// Made by orvanta_embed_text: the text of ${SYMBOL}'s file, embedded in the program.
#include <string_view>
namespace orv::embedded {
extern const std::string_view ${SYMBOL};
}
")
endif()
if(NOT DEFINED INPUT)
  return()
endif()
file(READ "${INPUT}" content HEX)
# 16 bytes a line, each byte as 0xNN,
string(REGEX REPLACE "(................................)" "\\1\n  " content "${content}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${content}")
file(WRITE "${OUTPUT}"
"#include \"embedded/${SYMBOL}.h\"\n"
"namespace orv::embedded {\n"
"static const unsigned char data_[] = {\n  ${body}0x00};\n"
"extern const std::string_view ${SYMBOL};\n"
"const std::string_view ${SYMBOL}(reinterpret_cast<const char*>(data_), sizeof(data_) - 1);\n"
"}\n")
