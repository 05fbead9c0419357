// The renders of a job shown as they go, for `local` and `part`: on a terminal, one live line
// per part and one for the job, redrawn in place at most 4 times a second, with bandrun's own
// messages printed above them; elsewhere (a file, a pipe, a Slurm log), one plain line per
// part at each tenth it passes, with no carriage return or cursor move. The parts' progress
// comes from their progress files, those of parts rendered on other computers too.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "bandrun/console.h"
#include "bandrun/host.h"
#include "bandrun/progress_view.h"
#include "bandrun/render_progress.h"

namespace bandrun {

inline constexpr int kRedrawIntervalMilliseconds = 250;

// A part as its progress file tells it.
PartView progressView(int part, const RenderProgress& progress);

// A console in front of bandrun's own: what is printed through it goes above the live lines.
class ProgressDisplay : public Console {
 public:
  // Parts 1 to `parts`; those in `renderedHere` are started and ended by this run, the others
  // are shown as their progress files tell: in the live lines, and in plain lines only when
  // this run renders none itself (`slurm --wait`).
  ProgressDisplay(Host& host, Console& console, int parts, std::set<int> renderedHere);

  void started(int part);
  void ended(int part, bool rendered);
  // Reads the progress files and shows what changed.
  void refresh();
  // Takes the live lines away, leaving what was printed above them.
  void finish();

  void print(std::string_view text) override;
  void printFailure(std::string_view text) override;
  bool lost() const override { return console_.lost(); }
  std::optional<int> terminalWidth() override { return std::nullopt; }

 private:
  PartView& viewOf(int part) { return views_[static_cast<std::size_t>(part - 1)]; }
  void readProgress(PartView& view);
  void draw();
  void printPlainLines();

  Host& host_;
  Console& console_;
  std::optional<int> width_;  // nothing: plain lines
  std::set<int> renderedHere_;
  std::vector<PartView> views_;
  std::vector<int> tenthsShown_;
  std::int64_t jobStart_;
  std::int64_t lastDraw_ = 0;
  int linesShown_ = 0;
};

}  // namespace bandrun
