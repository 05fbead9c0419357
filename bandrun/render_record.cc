/*
 * Converts a part's render record to and from named text fields in its state file.
 * recordRenderStart writes a whole new record, and recordRenderEnd later reads it back, changes
 * its end and state and writes it again, so the start and fingerprint survive.
 */
#include "bandrun/render_record.h"

#include "bandrun/job_state.h"
#include "bandrun/state_files.h"

namespace bandrun {
namespace {

bandfarm::StateRecord fieldsOf(const RenderRecord& render) {
  bandfarm::StateRecord record = {{"computer", render.computer},
                                  {"process", std::to_string(render.process)},
                                  {"start", std::to_string(render.start)},
                                  {"state", render.state},
                                  {"line", render.fingerprint.line},
                                  {"scene", render.fingerprint.scene},
                                  {"renderer", render.fingerprint.renderer}};
  // The field is left out while the render runs, so reading the record back gives no end rather
  // than a time of 0.
  if (render.end) record["end"] = std::to_string(*render.end);
  return record;
}

}  // namespace

std::optional<RenderRecord> readRenderRecord(Host& host, int part) {
  const std::optional<bandfarm::StateRecord> record = readRecord(host, partRecordPath(part));
  if (!record) return std::nullopt;
  const std::optional<long long> start = bandfarm::numberField(*record, "start");
  // A record without a readable start counts as no record, while a missing process becomes 0 and a
  // missing end stays empty.
  if (!start) return std::nullopt;
  using bandfarm::numberField;
  using bandfarm::textField;
  return RenderRecord{textField(*record, "computer"),
                      numberField(*record, "process").value_or(0),
                      *start,
                      numberField(*record, "end"),
                      textField(*record, "state"),
                      {textField(*record, "line"), textField(*record, "scene"),
                       textField(*record, "renderer")}};
}

std::optional<std::string> recordRenderStart(Host& host, int part, const Fingerprint& fingerprint,
                                             std::int64_t start) {
  // This replaces the record of the part's previous render, so its end time and fingerprint are
  // gone from here on.
  const RenderRecord render{host.computerName(), host.processId(), start, std::nullopt,
                            "rendering", fingerprint};
  return replaceRecord(host, partRecordPath(part), fieldsOf(render));
}

std::optional<std::string> recordRenderEnd(Host& host, int part, bool rendered) {
  std::optional<RenderRecord> render = readRenderRecord(host, part);
  if (!render) return std::nullopt;  // removed meanwhile (a reset): nothing to add to
  render->end = host.unixMillisecondsNow();
  render->state = rendered ? kRenderedState : "failed";
  return replaceRecord(host, partRecordPath(part), fieldsOf(*render));
}

}  // namespace bandrun
