#include "bandcat/console.h"

#include <cstdio>

namespace bandcat {

// A failed write stays in the stream's error flag, which flush() reports.
void StandardOutput::print(std::string_view text) {
  (void)std::fwrite(text.data(), 1, text.size(), stdout);
}

bool StandardOutput::flush() { return std::fflush(stdout) == 0 && std::ferror(stdout) == 0; }

}  // namespace bandcat
