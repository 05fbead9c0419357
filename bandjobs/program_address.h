// Where a code address lies in the program: its offset from the program's load address, the
// same on every run and what addr2line takes.
#pragma once

namespace bandjobs {

unsigned long programOffset(const void* codeAddress);

}  // namespace bandjobs
