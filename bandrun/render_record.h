// What bandrun keeps of a part's last render, in .bandrun/part<N>.record beside the job's
// bands: who rendered it, when the render started (the time its flag and band must not
// predate), how it ended, and the fingerprint that says what it rendered.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "bandrun/band_currency.h"
#include "bandrun/host.h"

namespace bandrun {

inline constexpr char kRenderedState[] = "rendered";

struct RenderRecord {
  std::string computer;
  long long process = 0;
  std::int64_t start = 0;  // Unix ms, by the file system's clock: when the part's lock was taken
  std::optional<std::int64_t> end;  // Unix ms, by this computer's clock
  std::string state;                // rendering, rendered, failed
  Fingerprint fingerprint;          // what it rendered
};

std::optional<RenderRecord> readRenderRecord(Host& host, int part);

// The record of a render that starts now. Nothing, or the reason it could not be written.
std::optional<std::string> recordRenderStart(Host& host, int part, const Fingerprint& fingerprint,
                                             std::int64_t start);

// The record of the render that ended.
std::optional<std::string> recordRenderEnd(Host& host, int part, bool rendered);

}  // namespace bandrun
