/*
 * Folds only A to Z by arithmetic, whatever the locale, and compares names byte by byte through
 * that folding without allocating lowered copies.
 */
#include "platform/model/names.h"

#include <algorithm>

namespace orv::model {

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerAscii(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = LowerAscii(c);
  return s;
}

bool SameName(std::string_view a, std::string_view b) {
  // Both end iterators are given, so differing lengths compare unequal: "Tru" does not match
  // "True".
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

}  // namespace orv::model
