#include "bandjobs/program_address.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>

#include "bandjobs/call_site.h"

namespace bandjobs {
namespace {

BANDJOBS_OPERATION const void* returnAddress() { return BANDJOBS_CALL_SITE(); }

// The image's size from its own PE header: an offset inside the program is below it.
std::uintptr_t imageSize(HMODULE module) {
  const auto* base = reinterpret_cast<const unsigned char*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  return nt->OptionalHeader.SizeOfImage;
}

// The offset is the call site less the image's load address, whatever address the loader chose:
// the image base of the file plus the offset is what addr2line takes.
TEST(ProgramAddress, CallSiteOffsetIsTheDistanceFromTheImagesLoadAddress) {
  const void* callSite = returnAddress();
  const HMODULE program = GetModuleHandleW(nullptr);
  const unsigned long offset = programOffset(callSite);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(program) + offset,
            reinterpret_cast<std::uintptr_t>(callSite));
  EXPECT_GT(offset, 0ul);
  EXPECT_LT(offset, imageSize(program));
}

}  // namespace
}  // namespace bandjobs
