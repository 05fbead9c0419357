// A render's progress as bandrender keeps it in the file that BANDRENDER_PROGRESS names:
// bandrun gives each render .bandrun/part<N>.progress in the job's directory, the one source of
// progress for every command, on any computer of the share.
#pragma once

#include <cstdint>
#include <optional>

#include "bandrun/host.h"
#include "common/render_progress.h"

namespace bandrun {

using bandfarm::kProgressVariable;
using bandfarm::readRenderProgress;
using bandfarm::RenderProgress;
using bandfarm::RenderState;

// A render whose progress file has not been rewritten for this long (bandrender rewrites it
// every second while it renders) is lost when its process cannot be seen, on another computer.
inline constexpr std::int64_t kProgressLostMilliseconds = 60'000;

// The part's progress file read; nothing when there is none or it is no record.
std::optional<RenderProgress> partProgress(Host& host, int part);

// A render that says it is rendering but has gone: on this computer, its process is not there;
// on another one, its file is older than kProgressLostMilliseconds by this computer's clock.
bool progressLost(Host& host, const RenderProgress& progress);

}  // namespace bandrun
