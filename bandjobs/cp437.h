// Code page 437, the PC screen's character set: every byte has a glyph, the control codes
// included, so a cell's byte never reaches the terminal as itself.
#pragma once

#include <string>

namespace bandjobs {

char32_t cp437CodePoint(unsigned char code);
// Appends the glyph of the code, encoded in UTF-8.
void appendCp437Glyph(std::string& out, unsigned char code);

}  // namespace bandjobs
