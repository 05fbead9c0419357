// Output file 1: the one DOS text file that BANDJOBS has open for writing. All batch files are
// written through it, one after another. Text collects in a 512-byte buffer and goes, when the
// buffer is full or the file is closed, into a file built aside in the target's directory;
// the closing gives that file the name, whole, so that the name holds at every moment either
// the older file (untouched, whatever ends the run) or the whole new one. Lines end in CR LF
// and no end-of-file byte is ever added. Every failure ends the run through failRun.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/replacement_file.h"

namespace bandjobs {

// Opens fileName as output file 1, to be created or to replace the file of that name; a
// symbolic link, a FIFO or other file that is not a regular one, and an older file that could
// not be written, are refused. "c:" names DOS drive C (see common/dos_names.h).
void openOutput(std::string_view fileName);
// Buffered text goes into the file, which then takes its name, and the file is closed; nothing
// happens when none is open. Registered as the file end action of the run.
void closeOutput();
// Where the files are built aside: the named way is what file systems without unnamed files
// (NFS, SMB) get; tests choose it here.
void buildOutputAside(bandfarm::AsideMode mode);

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
