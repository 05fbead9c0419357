// The failure report's address on POSIX: addr2line finds the call's own line in the program.
#include "bandjobs/program_address.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "bandjobs/call_site.h"

namespace bandjobs {
namespace {

BANDJOBS_OPERATION const void* returnAddress() { return BANDJOBS_CALL_SITE(); }

std::string sourceLineOf(unsigned long offset) {
  char command[128];
  std::snprintf(command, sizeof command, "addr2line -e /proc/%d/exe 0x%lx", ::getpid(), offset);
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command, "r"), pclose);
  std::array<char, 512> line{};
  if (pipe == nullptr || std::fgets(line.data(), line.size(), pipe.get()) == nullptr) return {};
  return line.data();
}

// The address of the report is one that addr2line finds in the program: the call's own line.
TEST(RunEnd, CallSiteOffsetIsFoundInTheProgramByAddr2line) {
  const unsigned long offset = programOffset(returnAddress());
  EXPECT_NE(sourceLineOf(offset).find("program_address_posix_test.cc"), std::string::npos) << sourceLineOf(offset);
}

}  // namespace
}  // namespace bandjobs
