// A render's progress as bandrender leaves it for whoever runs it: a state
// record in the file that the environment variable BANDRENDER_PROGRESS names,
// replaced whole while it renders. bandrender writes it and bandrun reads it
// (on any computer of the share), both from here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace bandfarm {

inline constexpr char kProgressVariable[] = "BANDRENDER_PROGRESS";

// stopped: an ending signal (Ctrl-C, a termination request, a hang-up) ended the render.
enum class RenderState { rendering, rendered, failed, stopped };

struct RenderProgress {
  std::string computer;
  long long process = 0;     // bandrender's process id on that computer
  std::int64_t start = 0;    // Unix time in milliseconds
  std::int64_t updated = 0;  // when the record was written, likewise
  long long done = 0;        // pixels rendered of the pixels being rendered
  long long total = 0;
  RenderState state = RenderState::rendering;
  // bandrender's start identity (process_identity.h); empty when it wrote none (Windows).
  std::string identity{};
};

std::string renderProgressText(const RenderProgress &progress);

// The record's text up to the value of its last field, `updated`: a signal handler, which may
// not allocate, completes it with the time it writes the record and a line end.
std::string renderProgressTextBeforeTime(const RenderProgress &progress);

// Nothing when the text is no whole progress record (a field missing, not a
// number, an unknown state).
std::optional<RenderProgress> readRenderProgress(const std::string &text);

}  // namespace bandfarm
