#pragma once
// Plain types of the drawing functions: 32-bit handles (0 is none or failure), 32-bit colours
// in the 0x00BBGGRR form, and rectangles whose right and bottom edges are exclusive.

#include <cstdint>

namespace ModuleLCDComponent {

using Handle = std::int32_t;
using ColorRef = std::int32_t;  // 0x00BBGGRR; a drawing call uses only the low 24 bits
using Long = std::int32_t;

struct RECT {
  Long Left = 0;
  Long Top = 0;
  Long Right = 0;
  Long Bottom = 0;
};

// windows.h defines SRCCOPY as a macro of the same value; the constant is declared past it.
#pragma push_macro("SRCCOPY")
#undef SRCCOPY
inline constexpr Long SRCCOPY = 0x00CC0020;
#pragma pop_macro("SRCCOPY")

}  // namespace ModuleLCDComponent
