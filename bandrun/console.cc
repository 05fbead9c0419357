#include "bandrun/console.h"

#include <cstdio>

namespace bandrun {
namespace {

// Flushed at once: the programs that bandrun starts write to the same streams. False when
// the text did not arrive whole.
bool writeWhole(std::FILE* stream, std::string_view text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  return std::fflush(stream) == 0 && written;
}

}  // namespace

void StandardStreams::print(std::string_view text) {
  if (!writeWhole(stdout, text)) lost_ = true;
}

void StandardStreams::printFailure(std::string_view text) {
  if (!writeWhole(stderr, text)) lost_ = true;
}

}  // namespace bandrun
