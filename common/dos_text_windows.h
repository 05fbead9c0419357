// Text between the DOS program's bytes (code page 437, as the console's own code page) and the
// UTF-16 of Windows' command line and file names. Every program holds its names and texts as
// such bytes, as on DOS, and turns them into UTF-16 only at the call into the system.
#pragma once

#include <string>
#include <string_view>

namespace bandfarm {

// A character that code page 437 lacks becomes "?", as the console shows it.
std::string dosText(std::wstring_view text);
std::wstring wideText(std::string_view dosBytes);

}  // namespace bandfarm
