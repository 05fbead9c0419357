// On POSIX a file takes the lowest free descriptor, a closed standard stream's among them.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "common/standard_streams.h"

namespace bandfarm {

void reserveClosedStandardStreams() {
  // /dev/null opened the other way round: the place is taken, and the stream still fails.
  constexpr std::array kOtherWay = {O_WRONLY, O_RDONLY, O_RDONLY};
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int reserved = ::open("/dev/null", kOtherWay[static_cast<std::size_t>(fd)]);
    if (reserved >= 0 && reserved != fd) {
      ::dup2(reserved, fd);
      ::close(reserved);
    }
  }
}

}  // namespace bandfarm
