# SPDX-License-Identifier: MIT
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
