#include "bandrun/host.h"

namespace bandrun {

std::string companionProgram(Host& host, const std::string& name) {
  const std::string own = host.ownExecutable();
  const std::size_t separator = own.rfind('/');
  if (separator != std::string::npos) {
    std::string beside = own.substr(0, separator + 1) + name;
    if (host.isExecutableFile(beside)) return beside;
  }
  return name;
}

}  // namespace bandrun
