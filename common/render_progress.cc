/*
 * Turns a render's progress into state record text and back. Writing and reading go through one
 * table of state names, so the two directions cannot drift apart. The shortened text for a signal
 * handler is cut from the full text, so both carry the same fields. Reading gives a whole progress
 * value or nothing, never a partly filled one.
 */
#include "common/render_progress.h"

#include <array>
#include <utility>

#include "common/state_record.h"

namespace bandfarm {
namespace {

constexpr char kUpdatedField[] = "updated";

// A new state needs a row here: without one it is written as "failed" and its name is refused on
// reading.
constexpr std::array<std::pair<RenderState, const char *>, 4> kStateNames = {{
    {RenderState::rendering, "rendering"},
    {RenderState::rendered, "rendered"},
    {RenderState::failed, "failed"},
    {RenderState::stopped, "stopped"},
}};

const char *stateName(RenderState state) {
  for (const auto &[named, name] : kStateNames) {
    if (named == state) return name;
  }
  return "failed";
}

std::optional<RenderState> stateNamed(const std::string &name) {
  for (const auto &[state, named] : kStateNames) {
    if (name == named) return state;
  }
  return std::nullopt;
}

}  // namespace

std::string renderProgressText(const RenderProgress &progress) {
  // A field whose name sorts after `updated` would break renderProgressTextBeforeTime, which cuts
  // the text there.
  StateRecord record({
      {"computer", progress.computer},
      {"process", std::to_string(progress.process)},
      {"start", std::to_string(progress.start)},
      {kUpdatedField, std::to_string(progress.updated)},
      {"done", std::to_string(progress.done)},
      {"total", std::to_string(progress.total)},
      {"state", stateName(progress.state)},
  });
  // Left out when empty; readRenderProgress does not require it, so such a record still counts as
  // whole.
  if (!progress.identity.empty()) record.emplace("identity", progress.identity);
  return stateRecordText(record);
}

std::string renderProgressTextBeforeTime(const RenderProgress &progress) {
  // The fields go in name order, so `updated` comes last.
  const std::string text = renderProgressText(progress);
  const std::string field = std::string(kUpdatedField) + "=";
  // Searched from the end, since an earlier value such as the computer's name could also hold
  // "updated=". A text ending in "updated=1234" is cut right after the "=".
  return text.substr(0, text.rfind(field) + field.size());
}

std::optional<RenderProgress> readRenderProgress(const std::string &text) {
  const StateRecord record = readStateRecord(text);
  const auto process = numberField(record, "process");
  const auto start = numberField(record, "start");
  const auto updated = numberField(record, kUpdatedField);
  const auto done = numberField(record, "done");
  const auto total = numberField(record, "total");
  const auto computer = record.find("computer");
  const auto state = record.find("state");
  // The numbers are tested for presence, not value, so a render with 0 pixels done is accepted.
  if (!process || !start || !updated || !done || !total || computer == record.end() ||
      state == record.end() || !stateNamed(state->second)) {
    return std::nullopt;
  }
  return RenderProgress{computer->second,
                        *process,
                        *start,
                        *updated,
                        *done,
                        *total,
                        *stateNamed(state->second),
                        textField(record, "identity")};
}

}  // namespace bandfarm
