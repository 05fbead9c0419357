#include "bandrender/render_run.h"

#include "bandrender/band_image.h"
#include "bandrender/progress.h"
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

// The renderer's messages passed on as they come, its progress records taken out of them.
class RendererMessages : public RendererOutput {
 public:
  RendererMessages(const RenderLine& line, std::optional<ProgressFile>& progress,
                   std::ostream& output, std::ostream& errors)
      : records_(line.verbose), progress_(progress), output_(output), errors_(errors) {}
  ~RendererMessages() override { errors_ << records_.rest() << std::flush; }
  RendererMessages(const RendererMessages&) = delete;
  RendererMessages& operator=(const RendererMessages&) = delete;
  RendererMessages(RendererMessages&&) = delete;
  RendererMessages& operator=(RendererMessages&&) = delete;

  void standardOutput(std::string_view bytes) override { output_ << bytes << std::flush; }

  void standardError(std::string_view bytes) override {
    errors_ << records_.take(bytes, [this](PixelCount counted) {
      if (progress_) progress_->count(counted);
    }) << std::flush;
  }

  void pulse() override {
    if (progress_) progress_->pulse();
  }

 private:
  ProgressRecords records_;
  std::optional<ProgressFile>& progress_;
  std::ostream& output_;
  std::ostream& errors_;
};

// The renderer writes its whole-size picture under a name beside the band, which goes at
// every end of the run; the band's rows are cut from it.
Failure renderBand(const RenderLine& line, Renderer& renderer, HostFiles& files,
                   std::optional<ProgressFile>& progress, std::ostream& output,
                   std::ostream& errors) {
  const std::string stem = bandfarm::hiddenNameBeside(line.bandPath, kPicturePurpose);
  const bandfarm::UnfinishedName picturePath(stem + kPictureExtension);
  const bandfarm::UnfinishedName renderState(stem + kRenderStateExtension);
  const std::vector<std::string> arguments =
      rendererArguments(line, rowsToRender(line), picturePath.path());
  RendererEnd ended;
  {
    RendererMessages messages(line, progress, output, errors);
    ended = renderer.run(arguments, messages);
  }
  if (Failure failed = rendererFailed(line, ended)) return failed;
  const std::unique_ptr<RenderedPicture> picture = files.openPicture(picturePath.path());
  if (!picture) return FailureReport{messages::noPicture(line.renderer.front())};
  return cutBand(line, *picture, files);
}

// The band with its progress file, when the caller named one.
Failure renderBandReportingProgress(const RenderLine& line, Renderer& renderer,
                                    HostFiles& files, const Surroundings& surroundings,
                                    std::ostream& output, std::ostream& errors) {
  if (line.band.empty()) return writeEmptyBand(line, files);
  std::optional<ProgressFile> progress;
  if (surroundings.progressPath) {
    const long long total =
        static_cast<long long>(line.width) * rowsToRender(line).count();
    progress.emplace(ProgressWriter{*surroundings.progressPath, surroundings.computer,
                                    surroundings.process, surroundings.nowMilliseconds},
                     files, total);
  }
  Failure failed = renderBand(line, renderer, files, progress, output, errors);
  if (!progress) return failed;
  progress->finish(failed ? RenderState::failed : RenderState::rendered);
  if (const std::optional<bandfarm::FileStatus> fault = progress->fault()) {
    errors << messages::couldNotWriteProgress(*surroundings.progressPath, *fault) << std::flush;
  }
  return failed;
}

Failure refusedLine(const LineRefusal& refusal) {
  if (refusal.fault == LineFault::noDriveForScene || refusal.fault == LineFault::noDriveForBand) {
    return FailureReport{messages::noDrive(refusal)};
  }
  return FailureReport{messages::refused(refusal) + messages::usage(), kExitUsage};
}

}  // namespace

int runRender(std::span<const std::string> arguments, const HostNameOf& hostNameOf,
              const Surroundings& surroundings, Renderer& renderer, HostFiles& files,
              std::ostream& output, std::ostream& errors) {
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
    failed = renderBandReportingProgress(line, renderer, files, surroundings, output, errors);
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
