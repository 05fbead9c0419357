// The text functions that the whole of BANDJOBS uses. The only blank is the space (code 32).
#pragma once

#include <cstdint>
#include <string>

namespace bandjobs {

std::string TrimSpaces(std::string text);
std::string LowerAscii(std::string text);
std::string IntText(int16_t value);

}  // namespace bandjobs
