// Output file 1: the one DOS text file that BANDJOBS has open for writing. All batch files are
// written through it, one after another. Text collects in a 512-byte buffer and reaches the
// disk when the buffer is full or the file is closed; an older file of the same name keeps its
// content until that first transfer, which cuts it to length 0. Lines end in CR LF and no
// end-of-file byte is ever added. Every failure ends the run through failRun.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bandjobs {

// Opens fileName as output file 1: an existing file is opened for writing (never through a
// symbolic link), a missing one is created. "c:" names DOS drive C (see host_files.h).
void openOutput(std::string_view fileName);
// Buffered text goes to the disk and the file is closed; nothing happens when none is open.
// Registered as the file end action of the run.
void closeOutput();

void writeText(std::string_view text);
// The text, then CR LF; the empty text ends a line begun by writeText.
void writeLine(std::string_view text);

// A digit template is a text with one "#" that stands for a number. The number takes the
// "#" as its digits; one with more characters than that single position gets a "%" in front
// ("part#.tga" with 10 is part%10.tga).
std::string expandDigitTemplate(std::string_view digitTemplate, int16_t number);
void writeTemplateText(std::string_view digitTemplate, int16_t number);
void writeTemplateLine(std::string_view digitTemplate, int16_t number);

}  // namespace bandjobs
