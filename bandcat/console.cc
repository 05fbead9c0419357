#include "bandcat/console.h"

#include <cstdio>

namespace bandcat {

StandardOutput::~StandardOutput() { std::fflush(stdout); }

// A console that cannot be written (a closed pipe) does not change the picture's outcome.
void StandardOutput::print(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

}  // namespace bandcat
