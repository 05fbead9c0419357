/*
 * Finds the programs beside bandrun and tells whether a recorded process has ended, both through
 * the Host interface alone.
 */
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

bool processGoneHere(Host& host, long long process, const std::string& startIdentity) {
  if (!host.processAlive(process)) return true;
  if (startIdentity.empty()) return false;
  const std::optional<std::string> now = host.processStartIdentity(process);
  // When no identity can be had now, the process counts as still there.
  return now && *now != startIdentity;
}

}  // namespace bandrun
