#include "bandcat/console.h"

#include <cstdio>

namespace bandcat {

// The run's outcome is decided by then; what the last flush finds changes nothing.
StandardOutput::~StandardOutput() { (void)StandardOutput::flush(); }

void StandardOutput::print(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) lost_ = true;
}

bool StandardOutput::flush() {
  if (std::fflush(stdout) != 0) lost_ = true;
  return !lost_;
}

}  // namespace bandcat
