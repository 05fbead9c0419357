// The renderer on Windows: POV-Ray for Windows has no picture on standard output, so it writes
// its picture under a hidden name beside the band, read once it has ended; that name and the
// render state POV-Ray keeps beside it go at every end of the run. It writes its messages into
// its own window: the child shares bandrender's console and only its end is waited for.
#include <vector>

#include "bandrender/picture_file_windows.h"
#include "bandrender/render_line.h"
#include "bandrender/renderer.h"
#include "common/replacement_file.h"

namespace bandrender {
namespace {

constexpr char kPicturePurpose[] = "bandrender-picture";
constexpr char kPictureExtension[] = ".tga";  // without one POV-Ray would add it to the name
// POV-Ray keeps the state of an unfinished render beside its picture, under the picture's stem,
// and leaves it there when it is stopped.
constexpr char kRenderStateExtension[] = ".pov-state";

class ChildProcessRenderer : public Renderer {
 public:
  RendererEnd run(std::span<const std::string> arguments, const std::string& bandPath,
                  RendererOutput& output) override {
    const std::string stem = bandfarm::hiddenNameBeside(bandPath, kPicturePurpose);
    const bandfarm::UnfinishedName picture(stem + kPictureExtension);
    const bandfarm::UnfinishedName renderState(stem + kRenderStateExtension);
    std::vector<std::string> withOutput(arguments.begin(), arguments.end());
    withOutput.push_back(fileSwitch("+O", picture.path()));
    const bandfarm::ProcessStart start = bandfarm::startProcess(withOutput);
    if (!start.started()) return {start.fault, {}};
    const RendererEnd ended{bandfarm::StartFault::none, bandfarm::waitForProcess(start.id)};
    if (ended.end.succeeded()) handOverPictureFile(picture.path(), output);
    return ended;
  }
};

}  // namespace

std::unique_ptr<Renderer> childProcessRenderer() {
  return std::make_unique<ChildProcessRenderer>();
}

}  // namespace bandrender
