#include "bandrun/console.h"

#include <cstdio>

namespace bandrun {
namespace {

// Flushed at once: the programs that bandrun starts write to the same streams.
void writeWhole(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace

void StandardStreams::print(std::string_view text) { writeWhole(stdout, text); }

void StandardStreams::printFailure(std::string_view text) { writeWhole(stderr, text); }

}  // namespace bandrun
