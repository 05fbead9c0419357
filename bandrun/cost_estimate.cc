#include "bandrun/cost_estimate.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string_view>
#include <thread>

#include "bandrun/job_state.h"
#include "bandrun/messages.h"
#include "bandrun/render_command.h"

namespace bandrun {
namespace {

constexpr std::string_view kPlaceSwitchLetters = "whseo";  // what each strip sets anew
constexpr char kOneThread[] = "+WT1";
constexpr char kBlockSize[] = "+BS";
constexpr char kAntialiasingOff[] = "-a";
// A renderer spends its first 0.7 s waiting, so three share a processor well and the strips of
// a job of 9 parts start at once on 15 processors; more at once would only add memory (every
// one holds the parsed scene).
constexpr std::size_t kRendersPerProcessor = 3;

bool isPlaceSwitch(const std::string& word) {
  return word.size() >= 2 && word[0] == '-' &&
         kPlaceSwitchLetters.find(static_cast<char>(
             std::tolower(static_cast<unsigned char>(word[1])))) != std::string_view::npos;
}

// One render of the estimate: `rows` of the reduced picture into the strip's band image.
struct EstimateRender {
  Rows rows;
  bool single = false;  // the single row whose cost every strip pays besides its own
  std::string bandName;
};

PartSteps stepsOf(const PartSteps& part, const EstimateShape& shape, const EstimateRender& render) {
  PartSteps steps = part;
  steps.render.clear();
  std::copy_if(part.render.begin(), part.render.end(), std::back_inserter(steps.render),
               [](const std::string& word) { return !isPlaceSwitch(word); });
  for (const std::string& word :
       {"-w" + std::to_string(shape.width), "-h" + std::to_string(shape.height),
        "-s" + std::to_string(render.rows.first), "-e" + std::to_string(render.rows.end),
        "-o" + render.bandName, std::string(kOneThread)}) {
    steps.render.push_back(word);
  }
  if (shape.blockSize) steps.render.push_back(kBlockSize + std::to_string(*shape.blockSize));
  // The single row renders without antialiasing, so that no block widens it.
  if (render.single) steps.render.emplace_back(kAntialiasingOff);
  return steps;
}

std::vector<EstimateRender> rendersOf(const EstimateShape& shape) {
  std::vector<EstimateRender> renders{{{0, 1}, true, estimateBandName(0)}};
  for (const Rows& strip : shape.strips) {
    const int number = static_cast<int>(renders.size());
    renders.push_back({strip, false, estimateBandName(number)});
  }
  return renders;
}

Failure estimateFailed(const PartSteps& part, const ProgramEnd& end) {
  return Failure{kExitFailed,
                 messages::estimateFailed(renderProgramName(part), endText(end), balanceLogPath())};
}

// Every render, `atOnce` at a time; each one's processor time, or the first failure. Once one
// has failed no more start, and the running ones are waited for, so that none outlives the
// estimate.
Result<std::vector<std::int64_t>> renderAll(Machine& machine, const PartSteps& part,
                                            const EstimateShape& shape,
                                            const std::vector<EstimateRender>& renders,
                                            std::size_t atOnce) {
  std::vector<std::int64_t> cpuMilliseconds(renders.size(), 0);
  std::map<ChildId, std::size_t> running;  // which render each child is
  Outcome failed;
  for (std::size_t next = 0; next < renders.size() || !running.empty();) {
    while (!failed && running.size() < atOnce && next < renders.size()) {
      const PartSteps steps = stepsOf(part, shape, renders[next]);
      const Started started =
          machine.programs.startWith(renderArguments(steps, machine.host), {balanceLogPath()});
      if (started.started()) {
        running[started.id] = next;
      } else {
        failed = estimateFailed(part, started.refusal);
      }
      ++next;
    }
    if (running.empty()) break;
    std::vector<ChildId> ids;
    ids.reserve(running.size());
    for (const auto& [id, index] : running) ids.push_back(id);
    const Ended ended = machine.programs.waitForAny(ids);
    const std::size_t index = running.at(ended.id);
    running.erase(ended.id);
    cpuMilliseconds[index] = ended.end.cpuMilliseconds;
    machine.host.removeFile(renders[index].bandName);
    if (!ended.end.succeeded() && !failed) failed = estimateFailed(part, ended.end);
  }
  if (failed) return *failed;
  return cpuMilliseconds;
}

}  // namespace

Result<CostEstimate> estimateCosts(Machine& machine, const PartSteps& part,
                                   const PictureFacts& picture, int parts) {
  CostEstimate estimate;
  estimate.shape = estimateShape(picture.width, picture.height, parts,
                                 picture.antialiased ? std::optional(picture.blockSize)
                                                     : std::nullopt);
  const std::vector<EstimateRender> renders = rendersOf(estimate.shape);
  estimate.renders = static_cast<int>(renders.size());
  machine.host.removeFile(balanceLogPath());  // the log of this estimate only
  const std::int64_t started = machine.host.millisecondsNow();
  const std::size_t atOnce =
      kRendersPerProcessor * std::max(1U, std::thread::hardware_concurrency());
  Result<std::vector<std::int64_t>> rendered =
      renderAll(machine, part, estimate.shape, renders, atOnce);
  if (const Failure* failed = failureOf(rendered)) return *failed;
  const std::vector<std::int64_t>& cpu = std::get<std::vector<std::int64_t>>(rendered);
  estimate.wallMilliseconds = machine.host.millisecondsNow() - started;
  std::vector<StripCost> strips;
  for (std::size_t index = 0; index < renders.size(); ++index) {
    estimate.cpuMilliseconds += cpu[index];
    if (renders[index].single) continue;
    const auto own = static_cast<double>(cpu[index] - cpu[0]);
    strips.push_back({estimate.shape.wholeRows(renders[index].rows, picture.height), own});
  }
  estimate.rowCosts = rowCosts(picture.height, strips);
  return estimate;
}

}  // namespace bandrun
