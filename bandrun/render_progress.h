// A render's progress as bandrender keeps it in the file that BANDRENDER_PROGRESS names:
// bandrun gives each render .bandrun/part<N>.progress in the job's directory, the one source of
// progress for every command, on any computer of the share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "bandrun/host.h"

namespace bandrun {

inline constexpr char kProgressVariable[] = "BANDRENDER_PROGRESS";

enum class RenderState { rendering, rendered, failed };

struct RenderProgress {
  std::string computer;
  long long process = 0;    // bandrender's process id on that computer
  std::int64_t start = 0;   // Unix time in milliseconds
  std::int64_t updated = 0;
  long long done = 0;       // pixels rendered of the pixels being rendered
  long long total = 0;
  RenderState state = RenderState::rendering;
};

// A render whose progress file has not been rewritten for this long (bandrender rewrites it
// every second while it renders) is lost when its process cannot be seen, on another computer.
inline constexpr std::int64_t kProgressLostMilliseconds = 60'000;

// Nothing when the text is no whole progress record (a field missing, not a number, an
// unknown state).
std::optional<RenderProgress> readRenderProgress(const std::string& text);

// The part's progress file read; nothing when there is none or it is no record.
std::optional<RenderProgress> partProgress(Host& host, int part);

// A render that says it is rendering but has gone: on this computer, its process is not there;
// on another one, its file is older than kProgressLostMilliseconds by this computer's clock.
bool progressLost(Host& host, const RenderProgress& progress);

}  // namespace bandrun
