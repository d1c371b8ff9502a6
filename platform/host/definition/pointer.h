#pragma once
// What the definition reader, writer and syntax check share; not for use outside
// platform/host's definition files.

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace orv::host::definition_detail {

using Json = nlohmann::ordered_json;

// A key may hold any character; a control character is shown escaped as in JSON text, so
// that a message naming the place stays on one line.
inline std::string EscapePointerToken(std::string_view token) {
  std::string out;
  for (char c : token) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '~') {
      out += "~0";
    } else if (c == '/') {
      out += "~1";
    } else if (u < 0x20 || u == 0x7F) {
      std::array<char, 8> escaped{};
      std::snprintf(escaped.data(), escaped.size(), "\\u%04x", u);
      out += c == '\n' ? "\\n" : c == '\t' ? "\\t" : c == '\r' ? "\\r" : escaped.data();
    } else {
      out += c;
    }
  }
  return out;
}

inline std::string Child(const std::string& pointer, std::string_view token) {
  return pointer + "/" + EscapePointerToken(token);
}

inline std::string Child(const std::string& pointer, std::size_t index) {
  return pointer + "/" + std::to_string(index);
}

}  // namespace orv::host::definition_detail
