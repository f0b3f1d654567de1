#pragma once
// Which Windows this is: the start-up and the machine pre-check both refuse builds that are
// too old.

#include <cstdint>
#include <string_view>

namespace qv {

// Windows 10 version 1607 and Windows Server 2016.
inline constexpr std::uint32_t MIN_WINDOWS_BUILD = 14393;

// The build number text of the Windows version key: blanks around it, an optional "+", then
// digits only, no overflow; anything else is 0.
std::uint32_t parse_build_number(std::string_view text);

#ifdef _WIN32
// "CurrentBuildNumber" of the Windows version key; 0 when it cannot be read.
std::uint32_t windows_build_number();
#endif

}  // namespace qv
