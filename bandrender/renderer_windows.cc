// The renderer on Windows: POV-Ray for Windows writes its messages into its own window, so the
// child shares bandrender's console and only its end is waited for.
#include "bandrender/renderer.h"

namespace bandrender {
namespace {

class ChildProcessRenderer : public Renderer {
 public:
  RendererEnd run(std::span<const std::string> arguments, RendererOutput&) override {
    const bandfarm::ProcessStart start = bandfarm::startProcess(arguments);
    if (!start.started()) return {start.fault, {}};
    return {bandfarm::StartFault::none, bandfarm::waitForProcess(start.id)};
  }
};

}  // namespace

std::unique_ptr<Renderer> childProcessRenderer() {
  return std::make_unique<ChildProcessRenderer>();
}

}  // namespace bandrender
