/*
 * Keeps one view per part of a job and shows them on a console, as live lines redrawn in place or
 * as plain lines where the console has no width. Starts and ends of parts rendered here arrive by
 * calls, and refresh fills in the rest from the progress files before it draws. Drawing and
 * message printing share the count of live lines on screen and rely on the cursor standing just
 * below them.
 */
#include "bandrun/progress_display.h"


namespace bandrun {
namespace {

PartPhase phaseOf(RenderState state) {
  switch (state) {
    case RenderState::rendering:
      return PartPhase::rendering;
    case RenderState::rendered:
      return PartPhase::rendered;
    case RenderState::failed:
      break;
    case RenderState::stopped:
      return PartPhase::stopped;
  }
  return PartPhase::failed;
}

}  // namespace

// The record's last update serves as the end time too; elapsed time reads that field only once the
// phase has ended.
PartView progressView(int part, const RenderProgress& progress) {
  return PartView{part,
                  phaseOf(progress.state),
                  progress.start,
                  progress.updated,
                  progress.updated,
                  progress.done,
                  progress.total};
}

ProgressDisplay::ProgressDisplay(Host& host, Console& console, int parts,
                                 std::set<int> renderedHere)
    : host_(host),
      console_(console),
      width_(console.terminalWidth()),
      renderedHere_(std::move(renderedHere)),
      views_(static_cast<std::size_t>(parts)),
      tenthsShown_(static_cast<std::size_t>(parts), 0),
      jobStart_(host.unixMillisecondsNow()) {
  for (int part = 1; part <= parts; ++part) viewOf(part).part = part;
}

void ProgressDisplay::started(int part) {
  PartView& view = viewOf(part);
  view.phase = PartPhase::rendering;
  view.start = host_.unixMillisecondsNow();
  view.updated = view.start;
}

void ProgressDisplay::ended(int part, bool rendered) {
  PartView& view = viewOf(part);
  view.phase = rendered ? PartPhase::rendered : PartPhase::failed;
  view.end = host_.unixMillisecondsNow();
  if (view.start == 0) view.start = view.end;  // it could not start
  lastDraw_ = 0;  // an end is shown at once
}

// A part rendered here has its own start; its progress file (made new for this render) gives
// the pixels. Another computer's part is what its file says.
void ProgressDisplay::readProgress(PartView& view) {
  const bool here = renderedHere_.contains(view.part);
  // A part of this run that is still waiting or has ended is left alone, so a file from an earlier
  // render does not lend it pixels.
  if (here && view.phase != PartPhase::rendering) return;
  const std::optional<RenderProgress> progress = partProgress(host_, view.part);
  if (!progress) return;
  const PartView told = progressView(view.part, *progress);
  if (!here) {
    view = told;
    return;
  }
  view.done = told.done;
  view.total = told.total;
  view.updated = told.updated;
}

void ProgressDisplay::refresh() {
  for (PartView& view : views_) readProgress(view);
  if (width_) {
    draw();
  } else {
    printPlainLines();
  }
}

void ProgressDisplay::draw() {
  const std::int64_t now = host_.unixMillisecondsNow();
  // Zero in lastDraw_ means a draw is due at once. After a draw at 1000, a call at 1200 returns
  // here and one at 1250 draws.
  if (lastDraw_ != 0 && now - lastDraw_ < kRedrawIntervalMilliseconds) return;
  const std::vector<std::string> lines = liveLines(views_, jobStart_, now, *width_);
  console_.print(redrawText(linesShown_, lines));
  linesShown_ = static_cast<int>(lines.size());
  lastDraw_ = now;
}

void ProgressDisplay::printPlainLines() {
  const std::int64_t now = host_.unixMillisecondsNow();
  for (PartView& view : views_) {
    // A part's own log (a Slurm task's) tells of that part alone.
    if (!renderedHere_.empty() && !renderedHere_.contains(view.part)) continue;
    int& shown = tenthsShown_[static_cast<std::size_t>(view.part - 1)];
    // The whole part is told by its end's own line.
    const int tenths = tenthsOf(view);
    // Going from 37% to 39% stays at 3 tenths and prints nothing; a jump from there to 52% gives
    // one line, not two.
    if (view.phase != PartPhase::rendering || tenths <= shown || tenths >= 10) continue;
    shown = tenths;
    console_.print(plainLine(view, now));
  }
}

void ProgressDisplay::finish() {
  if (linesShown_ > 0) console_.print(redrawText(linesShown_, {}));
  linesShown_ = 0;
}

void ProgressDisplay::print(std::string_view text) {
  if (linesShown_ == 0) {
    console_.print(text);
    return;
  }
  const std::int64_t now = host_.unixMillisecondsNow();
  const std::vector<std::string> lines = liveLines(views_, jobStart_, now, *width_);
  // The text has to end with a newline, or the first live line would continue its last row.
  console_.print(redrawText(linesShown_, {}) + std::string(text) + redrawText(0, lines));
  linesShown_ = static_cast<int>(lines.size());
}

void ProgressDisplay::printFailure(std::string_view text) {
  if (linesShown_ == 0) {
    console_.printFailure(text);
    return;
  }
  finish();
  console_.printFailure(text);
  // Without this the interval check in draw could skip the redraw and leave the block off the
  // screen until a later refresh.
  lastDraw_ = 0;
  draw();
}

}  // namespace bandrun
