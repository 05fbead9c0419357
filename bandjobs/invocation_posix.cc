/*
 * Copies the arguments and environment values into strings; an unset variable and an empty one
 * both read as empty.
 */
#include <cstdlib>

#include "bandjobs/invocation.h"

namespace bandjobs {

ProgramArguments::ProgramArguments(int argc, char** argv) {
  keep(std::vector<std::string>(argv, argv + argc));
}

std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace bandjobs
