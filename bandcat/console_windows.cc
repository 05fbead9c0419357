// Standard output on Windows: in binary mode, so that the C library never doubles a CR that a
// text holds, and each "\n" written as CR LF, as a DOS or Windows C library writes it.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "bandcat/console.h"

namespace bandcat {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

bool putBytes(std::string_view bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
}

// Once, before the first byte: the mode must not change under buffered text.
void binaryStandardOutput() {
  static const bool set = _setmode(_fileno(stdout), _O_BINARY) != -1;
  static_cast<void>(set);  // a standard output without a descriptor fails at the write
}

}  // namespace

void StandardOutput::print(std::string_view text) {
  binaryStandardOutput();
  for (std::size_t lineEnd = text.find('\n'); lineEnd != std::string_view::npos;
       lineEnd = text.find('\n')) {
    if (!putBytes(text.substr(0, lineEnd)) || !putBytes(kLineEnd)) lost_ = true;
    text.remove_prefix(lineEnd + 1);
  }
  if (!putBytes(text)) lost_ = true;
}

bool StandardOutput::flush() {
  if (std::fflush(stdout) != 0) lost_ = true;
  return !lost_;
}

}  // namespace bandcat
