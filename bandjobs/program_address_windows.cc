#include <windows.h>

#include <cstdint>

#include "bandjobs/program_address.h"

namespace bandjobs {

// The module handle is the image's load address; the offset from it is the same wherever the
// loader placed the image (the image base in the file plus the offset is what addr2line takes).
unsigned long programOffset(const void* codeAddress) {
  HMODULE module = nullptr;
  const auto address = reinterpret_cast<std::uintptr_t>(codeAddress);
  constexpr DWORD kFlags =
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
  if (!GetModuleHandleExW(kFlags, static_cast<LPCWSTR>(codeAddress), &module)) return address;
  return static_cast<unsigned long>(address - reinterpret_cast<std::uintptr_t>(module));
}

}  // namespace bandjobs
