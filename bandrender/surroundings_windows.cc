// The computer, the process and the display on Windows.
#include <windows.h>

#include <array>

#include "bandrender/surroundings.h"

namespace bandrender::host {

std::string computerName() {
  std::array<char, MAX_COMPUTERNAME_LENGTH + 1> name{};
  DWORD size = static_cast<DWORD>(name.size());
  if (::GetComputerNameA(name.data(), &size) == 0) return "";
  return std::string(name.data(), size);
}

long long processId() { return static_cast<long long>(::GetCurrentProcessId()); }

// bandrun, which compares identities, runs on POSIX computers only.
std::string processIdentity() { return ""; }

// POV-Ray for Windows draws its preview in its own window, and its picture goes to a file.
bool previewPossible() { return true; }

}  // namespace bandrender::host
