// The computer, the process and the display on POSIX.
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdlib>

#include "bandrender/surroundings.h"
#include "common/process_identity.h"

namespace bandrender::host {

std::string computerName() {
  std::array<char, HOST_NAME_MAX + 1> name{};
  if (::gethostname(name.data(), name.size() - 1) != 0) return "";
  return name.data();
}

long long processId() { return ::getpid(); }

std::string processIdentity() { return bandfarm::processStartIdentity(::getpid()).value_or(""); }

// Without an X or Wayland display POV-Ray draws its preview as text on its standard output.
bool previewPossible() {
  const auto isSet = [](const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
  };
  return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
}

}  // namespace bandrender::host
