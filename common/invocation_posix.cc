/*
 * Hands arguments and environment values on as the bytes the system gave; ProgramArguments copies
 * them, while dosArgumentVector returns the caller's own array.
 */
#include <cstdlib>

#include "common/invocation.h"

namespace bandfarm {

ProgramArguments::ProgramArguments(int argc, char** argv) {
  keep(std::vector<std::string>(argv, argv + argc));
}

char** dosArgumentVector(int, char** argv) { return argv; }

std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  // A string cannot be built from a null pointer, so an unset variable is handled apart.
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace bandfarm
