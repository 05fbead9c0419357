// Standard output on POSIX: the messages as they are written, "\n" the line end.
#include "bandcat/console.h"

#include <cstdio>

namespace bandcat {

void StandardOutput::print(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) lost_ = true;
}

bool StandardOutput::flush() {
  if (std::fflush(stdout) != 0) lost_ = true;
  return !lost_;
}

}  // namespace bandcat
