/*
 * Turns a code address into its offset from its image's load address, or returns it unchanged when
 * no image is found.
 */
#include <dlfcn.h>

#include <cstdint>

#include "bandjobs/program_address.h"

namespace bandjobs {

unsigned long programOffset(const void* codeAddress) {
  Dl_info info{};
  const auto address = reinterpret_cast<std::uintptr_t>(codeAddress);
  if (dladdr(codeAddress, &info) == 0 || info.dli_fbase == nullptr) return address;
  return address - reinterpret_cast<std::uintptr_t>(info.dli_fbase);
}

}  // namespace bandjobs
