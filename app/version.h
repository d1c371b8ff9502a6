#pragma once
// The executable's version block, in the one place that holds it.

namespace orv::version {

inline constexpr char kProductName[] = "Orvanta";
inline constexpr char kFileDescription[] = "Orvanta";
inline constexpr char kInternalName[] = "Orvanta";
inline constexpr char kOriginalFilename[] = "Orvanta.exe";
inline constexpr char kFileVersion[] = "1.00";
inline constexpr char kProductVersion[] = "1.00";
inline constexpr int kFixedVersion[4] = {1, 0, 0, 0};
// US English, Unicode: the string table the block is filed under.
inline constexpr char kStringTable[] = "040904B0";

}  // namespace orv::version
