#include "bandrun/balance_run.h"

#include <string>
#include <utility>
#include <variant>

#include "bandrender/render_line.h"
#include "bandrun/band_plan_rewrite.h"
#include "bandrun/cost_estimate.h"
#include "bandrun/job_parts.h"
#include "bandrun/job_state.h"
#include "bandrun/messages.h"
#include "bandrun/part_lock.h"
#include "bandrun/part_run.h"

namespace bandrun {
namespace {

// The render line as bandrender reads it; the names of files play no part here.
Result<PictureFacts> pictureOf(const PartSteps& part) {
  const auto sameName = [](std::string_view name) { return std::optional<std::string>(name); };
  const auto read = bandrender::readRenderLine(part.render, sameName);
  if (std::holds_alternative<bandrender::LineRefusal>(read)) {
    return Failure{kExitFailed, messages::renderLineUnreadable(partFileName(1))};
  }
  const auto& line = std::get<bandrender::RenderLine>(read);
  return PictureFacts{line.width, line.height, line.blockSize, line.antialiased};
}

// A part that bandrun renders now would glue its old rows beside the others' new ones: its
// render read its batch file at its start.
Outcome noPartRendering(Machine& machine, int parts) {
  for (int part = 1; part <= parts; ++part) {
    const std::optional<LockHolder> holder = partLockHolder(machine.host, part);
    if (holder && !lockHolderGone(machine.host, part, *holder)) {
      return Failure{
          kExitFailed,
          messages::balanceWhileRendering(
              part, messages::lockHolder(holder->computer, holder->process, holder->since),
              partLockPath(part))};
    }
  }
  return std::nullopt;
}

struct PartFile {
  std::string path;
  std::string text;
};

Result<std::vector<PartFile>> partFiles(Machine& machine, int parts) {
  std::vector<PartFile> files;
  for (int part = 1; part <= parts; ++part) {
    const std::string path = machine.host.pathIgnoringCase(partFileName(part));
    Result<std::string> text = machine.host.readFile(path);
    if (const Failure* failed = failureOf(text)) {
      return Failure{kExitFailed, messages::unreadable(path, failed->message)};
    }
    if (!bandRows(std::get<std::string>(text))) {
      return Failure{kExitFailed, messages::renderLineUnreadable(path)};
    }
    files.push_back({path, std::get<std::string>(std::move(text))});
  }
  return files;
}

// The files whose rows change, with their new text.
std::vector<std::pair<std::string, std::string>> rewritten(const std::vector<PartFile>& files,
                                                           const std::vector<Rows>& bands) {
  std::vector<std::pair<std::string, std::string>> changed;
  for (std::size_t index = 0; index < files.size(); ++index) {
    std::string text = withBandRows(files[index].text, bands[index]);
    if (text != files[index].text) changed.emplace_back(files[index].path, std::move(text));
  }
  return changed;
}

void printPlan(Machine& machine, const CostEstimate& estimate, const std::vector<Rows>& bands,
               const std::vector<double>& weights) {
  machine.console.print(messages::estimateTaken(estimate.wallMilliseconds, estimate.renders,
                                                estimate.shape.width, estimate.shape.height,
                                                estimate.cpuMilliseconds));
  const double total = costOf(estimate.rowCosts, {0, static_cast<int>(estimate.rowCosts.size())});
  for (std::size_t index = 0; index < bands.size(); ++index) {
    const double share = costOf(estimate.rowCosts, bands[index]) / total;
    machine.console.print(messages::plannedPart(static_cast<int>(index) + 1, bands[index].first,
                                                bands[index].end, share, weights[index]));
  }
}

}  // namespace

Outcome runBalance(Machine& machine, const std::vector<double>& weights) {
  Result<JobParts> job = readJobParts(machine);
  if (const Failure* failed = failureOf(job)) return *failed;
  const JobParts& parts = std::get<JobParts>(job);
  if (!weights.empty() && static_cast<int>(weights.size()) != parts.count()) {
    return Failure{kExitUsage,
                   messages::weightsNotParts(static_cast<int>(weights.size()), parts.count())};
  }
  const std::vector<double> speeds =
      weights.empty() ? std::vector<double>(static_cast<std::size_t>(parts.count()), 1.0) : weights;
  if (Outcome rendering = noPartRendering(machine, parts.count())) return rendering;
  Result<std::vector<PartFile>> files = partFiles(machine, parts.count());
  if (const Failure* failed = failureOf(files)) return *failed;
  Result<PictureFacts> picture = pictureOf(parts.parts.front());
  if (const Failure* failed = failureOf(picture)) return *failed;
  machine.console.print(messages::noDosComputerNow());
  Result<CostEstimate> estimate =
      estimateCosts(machine, parts.parts.front(), std::get<PictureFacts>(picture), parts.count());
  if (const Failure* failed = failureOf(estimate)) return *failed;
  const CostEstimate& costs = std::get<CostEstimate>(estimate);
  // Bands that start on the renderer's blocks are rendered in the very blocks of a render of the
  // whole picture: with antialiasing no row is added, and an area light's shadows, which shift
  // by one in a few pixels with the blocks, come out the same.
  const std::vector<Rows> bands =
      balancedBands(costs.rowCosts, speeds, std::get<PictureFacts>(picture).blockSize);
  printPlan(machine, costs, bands, speeds);
  const auto changed = rewritten(std::get<std::vector<PartFile>>(files), bands);
  // A part may have started while the estimate ran.
  if (Outcome rendering = noPartRendering(machine, parts.count())) return rendering;
  if (const auto reason = machine.host.replaceFiles(changed)) {
    return Failure{kExitFailed, messages::planNotWritten(*reason)};
  }
  std::vector<std::string> names;
  names.reserve(changed.size());
  for (const auto& [path, text] : changed) names.push_back(path);
  machine.console.print(messages::planWritten(names));
  return std::nullopt;
}

}  // namespace bandrun
