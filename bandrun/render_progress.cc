/*
 * Reads a part's progress file and tells whether the render it speaks of has gone; a record in a
 * state other than rendering does not count as lost, however old it is.
 */
#include "bandrun/render_progress.h"

#include "bandrun/job_state.h"

namespace bandrun {

bool progressLost(Host& host, const RenderProgress& progress) {
  if (progress.state != RenderState::rendering) return false;
  if (progress.computer == host.computerName()) {
    return processGoneHere(host, progress.process, progress.identity);
  }
  return host.unixMillisecondsNow() - progress.updated > kProgressLostMilliseconds;
}

std::optional<RenderProgress> partProgress(Host& host, int part) {
  Result<std::string> read = host.readFile(partProgressPath(part));
  if (failureOf(read) != nullptr) return std::nullopt;
  return readRenderProgress(std::get<std::string>(read));
}

}  // namespace bandrun
