#include "bandrun/render_progress.h"

#include "bandrun/job_state.h"
#include "common/state_record.h"

namespace bandrun {
namespace {

std::optional<RenderState> stateNamed(const std::string& name) {
  if (name == "rendering") return RenderState::rendering;
  if (name == "rendered") return RenderState::rendered;
  if (name == "failed") return RenderState::failed;
  return std::nullopt;
}

}  // namespace

std::optional<RenderProgress> readRenderProgress(const std::string& text) {
  const bandfarm::StateRecord record = bandfarm::readStateRecord(text);
  const auto process = bandfarm::numberField(record, "process");
  const auto start = bandfarm::numberField(record, "start");
  const auto updated = bandfarm::numberField(record, "updated");
  const auto done = bandfarm::numberField(record, "done");
  const auto total = bandfarm::numberField(record, "total");
  const auto computer = record.find("computer");
  const auto state = record.find("state");
  if (!process || !start || !updated || !done || !total || computer == record.end() ||
      state == record.end() || !stateNamed(state->second)) {
    return std::nullopt;
  }
  return RenderProgress{computer->second, *process,  *start, *updated,
                        *done,            *total,    *stateNamed(state->second)};
}

bool progressLost(Host& host, const RenderProgress& progress) {
  if (progress.state != RenderState::rendering) return false;
  if (progress.computer == host.computerName()) return !host.processAlive(progress.process);
  return host.unixMillisecondsNow() - progress.updated > kProgressLostMilliseconds;
}

std::optional<RenderProgress> partProgress(Host& host, int part) {
  Result<std::string> read = host.readFile(partProgressPath(part));
  if (failureOf(read) != nullptr) return std::nullopt;
  return readRenderProgress(std::get<std::string>(read));
}

}  // namespace bandrun
