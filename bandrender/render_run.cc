#include "bandrender/render_run.h"

#include "bandrender/band_image.h"
#include "bandrender/failure.h"
#include "bandrender/messages.h"
#include "common/dos_names.h"
#include "common/replacement_file.h"

namespace bandrender {
namespace {

constexpr char kHelp[] = "--help";
constexpr char kVersion[] = "--version";
constexpr char kPicturePurpose[] = "bandrender-picture";
constexpr char kPictureExtension[] = ".tga";  // without one POV-Ray would add it to the name
// POV-Ray keeps the state of an unfinished render beside its picture, under the picture's stem,
// and leaves it there when it is stopped.
constexpr char kRenderStateExtension[] = ".pov-state";

Failure rendererFailed(const RenderLine& line, const RendererEnd& ended) {
  const std::string& name = line.renderer.front();
  if (ended.fault != bandfarm::StartFault::none) {
    return FailureReport{messages::couldNotStart(name, ended.fault)};
  }
  if (ended.end.kind == bandfarm::EndKind::signalled) {
    return FailureReport{messages::endedBySignal(name, ended.end.value)};
  }
  if (ended.end.value != 0) {
    return FailureReport{messages::endedWithStatus(name, ended.end.value), ended.end.value};
  }
  return std::nullopt;
}

// The renderer writes its whole-size picture under a name beside the band, which goes at
// every end of the run; the band's rows are cut from it.
Failure renderBand(const RenderLine& line, Renderer& renderer, HostFiles& files) {
  if (line.band.empty()) return writeEmptyBand(line, files);
  const std::string stem = bandfarm::hiddenNameBeside(line.bandPath, kPicturePurpose);
  const bandfarm::UnfinishedName picturePath(stem + kPictureExtension);
  const bandfarm::UnfinishedName renderState(stem + kRenderStateExtension);
  const std::vector<std::string> arguments =
      rendererArguments(line, rowsToRender(line), picturePath.path());
  if (Failure failed = rendererFailed(line, renderer.run(arguments))) return failed;
  const std::unique_ptr<RenderedPicture> picture = files.openPicture(picturePath.path());
  if (!picture) return FailureReport{messages::noPicture(line.renderer.front())};
  return cutBand(line, *picture, files);
}

Failure refusedLine(const LineRefusal& refusal) {
  if (refusal.fault == LineFault::noDriveForScene || refusal.fault == LineFault::noDriveForBand) {
    return FailureReport{messages::noDrive(refusal)};
  }
  return FailureReport{messages::refused(refusal) + messages::usage(), kExitUsage};
}

}  // namespace

int runRender(std::span<const std::string> arguments, const HostNameOf& hostNameOf,
              Renderer& renderer, HostFiles& files, std::ostream& output, std::ostream& errors) {
  const std::span<const std::string> given = arguments.empty() ? arguments : arguments.subspan(1);
  if (given.size() == 1 && (given.front() == kHelp || given.front() == kVersion)) {
    output << (given.front() == kHelp ? messages::help() : messages::version()) << std::flush;
    if (output) return kExitDone;
    // A text that did not arrive (a closed pipe, a full disk) must not pass for a success.
    errors << messages::outputLost() << std::flush;
    return kExitFailed;
  }
  const std::variant<RenderLine, LineRefusal> read = readRenderLine(given, hostNameOf);
  Failure failed;
  if (const auto* refusal = std::get_if<LineRefusal>(&read)) {
    failed = refusedLine(*refusal);
  } else {
    const auto& line = std::get<RenderLine>(read);
    failed = renderBand(line, renderer, files);
    if (failed) files.removeBand(line.bandPath);
  }
  if (!failed) return kExitDone;
  errors << failed->message << std::flush;
  return failed->status;
}

std::optional<std::string> hostNameOfDosName(std::string_view dosName) {
  const std::optional<std::string> path = bandfarm::hostPathOfDosName(dosName);
  if (!path) return std::nullopt;
  return bandfarm::pathIgnoringCase(*path);
}

}  // namespace bandrender
