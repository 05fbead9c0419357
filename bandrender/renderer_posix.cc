// The renderer on POSIX: its picture on its standard output (+O-), which writes no render state
// beside it either, and its messages on its standard error; two pipes read together, so that
// neither can fill and stop it while the other is waited on.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <vector>

#include "bandrender/renderer.h"
#include "common/process_posix.h"
#include "common/replacement_file.h"

namespace bandrender {
namespace {

constexpr char kPictureToStandardOutput[] = "+O-";
// POV-Ray keeps the picture it renders (about 20 bytes a pixel of the whole picture) in this
// file, whatever TMPDIR says, and a renderer ended by a signal leaves it there.
constexpr char kRenderBufferStem[] = "/tmp/pov";
constexpr int kPulseMilliseconds = 1000;
constexpr std::size_t kReadSize = std::size_t{64} * 1024;

class Pipe {
 public:
  Pipe() {
    if (::pipe2(ends_.data(), O_CLOEXEC) != 0) ends_ = {-1, -1};
  }
  ~Pipe() {
    closeReadEnd();
    closeWriteEnd();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  Pipe(Pipe&&) = delete;
  Pipe& operator=(Pipe&&) = delete;

  bool made() const { return ends_[0] >= 0; }
  int readEnd() const { return ends_[0]; }
  int writeEnd() const { return ends_[1]; }
  void closeReadEnd() { closeEnd(0); }
  void closeWriteEnd() { closeEnd(1); }

 private:
  void closeEnd(std::size_t which) {
    if (ends_[which] >= 0) ::close(ends_[which]);
    ends_[which] = -1;
  }
  std::array<int, 2> ends_{};
};

// One read from a pipe that poll found ready: false at its end (or on an error).
bool readInto(Pipe& pipe, std::array<char, kReadSize>& buffer, std::string_view& got) {
  ssize_t count = 0;
  do {
    count = ::read(pipe.readEnd(), buffer.data(), buffer.size());
  } while (count < 0 && errno == EINTR);
  if (count <= 0) return false;
  got = std::string_view(buffer.data(), static_cast<std::size_t>(count));
  return true;
}

// Until both pipes have ended, that is until the renderer and whatever it left running have
// closed them.
void readUntilClosed(Pipe& output, Pipe& error, RendererOutput& into) {
  std::array<char, kReadSize> buffer{};
  while (output.readEnd() >= 0 || error.readEnd() >= 0) {
    std::array<pollfd, 2> ready = {pollfd{output.readEnd(), POLLIN, 0},
                                   pollfd{error.readEnd(), POLLIN, 0}};
    if (::poll(ready.data(), ready.size(), kPulseMilliseconds) < 0 && errno != EINTR) {
      // Closed, so that a renderer still writing fails instead of waiting for a reader.
      output.closeReadEnd();
      error.closeReadEnd();
    }
    for (std::size_t index = 0; index < ready.size(); ++index) {
      if ((ready[index].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      Pipe& pipe = index == 0 ? output : error;
      std::string_view got;
      if (!readInto(pipe, buffer, got)) {
        pipe.closeReadEnd();
      } else if (index == 0) {
        into.picture(got);
      } else {
        into.messages(got);
      }
    }
    into.pulse();
  }
}

class ChildProcessRenderer : public Renderer {
 public:
  RendererEnd run(std::span<const std::string> arguments, const std::string&,
                  RendererOutput& output) override {
    Pipe outputPipe;
    Pipe errorPipe;
    if (!outputPipe.made() || !errorPipe.made()) return {bandfarm::StartFault::noResources, {}};
    std::vector<std::string> withOutput(arguments.begin(), arguments.end());
    withOutput.emplace_back(kPictureToStandardOutput);
    const bandfarm::ProcessStart start = bandfarm::startProcessWritingTo(
        withOutput, {outputPipe.writeEnd(), errorPipe.writeEnd()});
    outputPipe.closeWriteEnd();
    errorPipe.closeWriteEnd();
    if (!start.started()) return {start.fault, {}};
    // That process's own file: removed however the run ends; a renderer that ended on its own
    // has removed it already.
    const bandfarm::UnfinishedName renderBuffer(kRenderBufferStem + std::to_string(start.id));
    readUntilClosed(outputPipe, errorPipe, output);
    return {bandfarm::StartFault::none, bandfarm::waitForProcess(start.id)};
  }
};

}  // namespace

std::unique_ptr<Renderer> childProcessRenderer() {
  return std::make_unique<ChildProcessRenderer>();
}

}  // namespace bandrender
