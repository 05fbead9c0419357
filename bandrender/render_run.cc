/*
 * Carries a render from its arguments to an exit status. An empty Failure means success
 * throughout; a filled one holds the message and status that runRender prints and returns at its
 * end. runRender has the line read, renderBandReportingProgress wraps the render in its progress
 * file, and renderBand lets the renderer's output flow through a RendererTaker into the
 * BandCutter. When a render fails, runRender also tries to remove the band already under that
 * name.
 */
#include "bandrender/render_run.h"

#include "bandrender/band_image.h"
#include "bandrender/failure.h"
#include "bandrender/messages.h"
#include "bandrender/progress.h"
#include "common/dos_names.h"

namespace bandrender {
namespace {

constexpr char kHelp[] = "--help";
constexpr char kVersion[] = "--version";

// The start fault is looked at first, because `end` tells nothing about a renderer that never ran.
// A nonzero status of the renderer's goes into the report and becomes this program's exit status.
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

// The renderer's picture cut into the band as it comes, its messages passed on as they come
// with its progress records taken out of them.
class RendererTaker : public RendererOutput {
 public:
  RendererTaker(const RenderLine& line, BandCutter& band, std::optional<ProgressFile>& progress,
                std::ostream& errors)
      : band_(band), records_(line.verbose), progress_(progress), errors_(errors) {}
  // Whatever text the record filter still holds back when the run is over is printed here.
  ~RendererTaker() override { errors_ << records_.rest() << std::flush; }
  RendererTaker(const RendererTaker&) = delete;
  RendererTaker& operator=(const RendererTaker&) = delete;
  RendererTaker(RendererTaker&&) = delete;
  RendererTaker& operator=(RendererTaker&&) = delete;

  void picture(std::string_view bytes) override { band_.take(bytes); }

  void messages(std::string_view bytes) override {
    errors_ << records_.take(bytes, [this](PixelCount counted) {
      if (progress_) progress_->count(counted);
    }) << std::flush;
  }

  void pulse() override {
    if (progress_) progress_->pulse();
  }

 private:
  BandCutter& band_;
  ProgressRecords records_;
  std::optional<ProgressFile>& progress_;
  std::ostream& errors_;
};

// A directory, FIFO or device under the band's name could never take the band image.
Failure refusedBandName(const RenderLine& line, HostFiles& files) {
  const NameKind kind = files.kindOf(line.bandPath);
  if (kind == NameKind::directory || kind == NameKind::fifo || kind == NameKind::otherSpecial) {
    return FailureReport{messages::notAFile(line.bandName, kind)};
  }
  return std::nullopt;
}

// The band image is opened aside first, so that a name that cannot take it is refused before
// anything renders; then the renderer's picture streams into it.
Failure renderBand(const RenderLine& line, Renderer& renderer, HostFiles& files,
                   const Surroundings& surroundings, std::optional<ProgressFile>& progress,
                   std::ostream& errors) {
  if (Failure refused = refusedBandName(line, files)) return refused;
  bandfarm::FileStatus status = bandfarm::FileStatus::Ok;
  const std::unique_ptr<BandFile> band = files.createBand(line.bandPath, status);
  if (!band) return bandNotWritten(line, status);
  // Has to come before rowsToRender, which could widen an empty band into real rows: with
  // antialiasing and block 32, 40 to 40 would become 32 to 64. No renderer is started for it.
  if (line.band.empty()) return writeEmptyBand(line, *band);
  if (line.preview && !surroundings.previewPossible) errors << messages::previewOff() << std::flush;
  const std::vector<std::string> arguments =
      rendererArguments(line, rowsToRender(line), surroundings.previewPossible);
  BandCutter cutter(line, *band);
  RendererEnd ended;
  {
    // In a scope of its own, so that the taker's destructor prints the last of the renderer's
    // messages before any failure is reported.
    RendererTaker taker(line, cutter, progress, errors);
    ended = renderer.run(arguments, line.bandPath, taker);
  }
  // Checked before finish, so that a failed renderer is reported as such and the cutter is not
  // asked to complete a partial picture.
  if (Failure failed = rendererFailed(line, ended)) return failed;
  return cutter.finish();
}

// The band with its progress file, when the caller named one.
Failure renderBandReportingProgress(const RenderLine& line, Renderer& renderer,
                                    HostFiles& files, const Surroundings& surroundings,
                                    std::ostream& errors) {
  // Stays empty when no path is given or the band has no rows; the result of renderBand is then
  // passed straight through.
  std::optional<ProgressFile> progress;
  if (surroundings.progressPath && !line.band.empty()) {
    // Counts the widened rows, as those are what gets rendered. The product is long long because
    // 65535 by 65535 is more than a 32-bit int holds.
    const long long total =
        static_cast<long long>(line.width) * rowsToRender(line).count();
    progress.emplace(ProgressWriter{*surroundings.progressPath, surroundings.computer,
                                    surroundings.process, surroundings.nowMilliseconds,
                                    surroundings.processIdentity},
                     files, total);
  }
  Failure failed = renderBand(line, renderer, files, surroundings, progress, errors);
  if (!progress) return failed;
  progress->finish(failed ? RenderState::failed : RenderState::rendered);
  // A progress file that could not be written is only mentioned; the render's own result stands.
  if (const std::optional<bandfarm::FileStatus> fault = progress->fault()) {
    errors << messages::couldNotWriteProgress(*surroundings.progressPath, *fault) << std::flush;
  }
  return failed;
}

// Nothing when it is gone (or there was none), else that it is still there: the glue would take
// it for this band.
std::string olderBandRemoved(const RenderLine& line, HostFiles& files) {
  const bandfarm::FileStatus status = files.removeBand(line.bandPath);
  if (status == bandfarm::FileStatus::Ok) return "";
  return messages::olderBandStays(line.bandName, status);
}

Failure refusedLine(const LineRefusal& refusal) {
  // A missing drive is no mistake in the line's form, so the usage text and the usage status are
  // left out.
  if (refusal.fault == LineFault::noDriveForScene || refusal.fault == LineFault::noDriveForBand) {
    return FailureReport{messages::noDrive(refusal)};
  }
  return FailureReport{messages::refused(refusal) + messages::usage(), kExitUsage};
}

}  // namespace

int runRender(std::span<const std::string> arguments, const HostNameOf& hostNameOf,
              const Surroundings& surroundings, Renderer& renderer, HostFiles& files,
              std::ostream& output, std::ostream& errors) {
  // Drops the program's own path; taking subspan(1) of an empty span would be undefined.
  const std::span<const std::string> given = arguments.empty() ? arguments : arguments.subspan(1);
  // Holds only for a sole argument; with others after it, the first one is taken as the renderer's
  // name.
  if (given.size() == 1 && (given.front() == kHelp || given.front() == kVersion)) {
    // The flush comes before the stream is tested, since a write error may show only then.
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
    failed = renderBandReportingProgress(line, renderer, files, surroundings, errors);
    // A refused line skips this step, having no band path to act on.
    if (failed) failed->message += olderBandRemoved(line, files);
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
