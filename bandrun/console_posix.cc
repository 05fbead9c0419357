// Whether bandrun's standard output is a terminal, and how wide: the live progress lines are
// cut to its width, so that no line wraps and the redraw moves up over exactly its lines.
#include <sys/ioctl.h>
#include <unistd.h>

#include "bandrun/console.h"

namespace bandrun {
namespace {

constexpr int kUsualWidth = 80;  // a terminal that does not tell its size

}  // namespace

std::optional<int> StandardStreams::terminalWidth() {
  if (::isatty(STDOUT_FILENO) == 0) return std::nullopt;
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return kUsualWidth;
  return size.ws_col;
}

}  // namespace bandrun
