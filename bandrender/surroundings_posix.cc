// The computer and the process on POSIX.
#include <unistd.h>

#include <array>
#include <climits>

#include "bandrender/surroundings.h"

namespace bandrender::host {

std::string computerName() {
  std::array<char, HOST_NAME_MAX + 1> name{};
  if (::gethostname(name.data(), name.size() - 1) != 0) return "";
  return name.data();
}

long long processId() { return ::getpid(); }

}  // namespace bandrender::host
