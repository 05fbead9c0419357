/*
 * Turns a filled JobStatus into an exit status, aligned lines or a JSON document, without reading
 * a file or a clock. The lines go through partDetail, glueDetail and pictureDetail, which leave
 * out what is not known. The JSON goes through partJson and slurmJson, which write null instead,
 * so that a script finds the same keys whatever the state. Both forms name a part's state with
 * partStateName, and the JSON also carries the value of statusExit.
 */
#include "bandrun/job_status.h"

#include <algorithm>

#include "bandrun/part_log.h"
#include "bandrun/progress_view.h"

namespace bandrun {
namespace {

// Scripts depend on these values, and the usage text repeats them, so a change here must be made
// there too.
constexpr int kStatusComplete = 0;
constexpr int kStatusNotYet = 1;
constexpr int kStatusFailed = 3;
// "picture" has 7 characters and "part 999" has 8, so a space remains before the next column; the
// longest state, "not started", has 11 of its 14.
constexpr std::size_t kNameColumn = 9;
constexpr std::size_t kStateColumn = 14;

// A text wider than its column stays whole: the rest of the line moves right and nothing is cut.
std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

std::string listed(const std::vector<int>& parts) {
  std::string text;
  for (const int part : parts) text += (text.empty() ? "" : ", ") + std::to_string(part);
  return text;
}

// Empty for a part without a Slurm task, so that joined drops it. kept is tested before the state
// is used, because a kept part has no task and so no state to show.
std::string slurmText(const std::optional<SlurmTask>& slurm) {
  if (!slurm) return "";
  if (slurm->kept) return "kept, not in Slurm job " + slurm->job;
  return "Slurm job " + slurm->job + " task " + std::to_string(slurm->task) + " " + slurm->state;
}

// Callers pass "" for a piece that does not apply, and it leaves no stray comma: "on node7", ""
// and "40 %" give "on node7, 40 %".
std::string joined(std::initializer_list<std::string> pieces) {
  std::string text;
  for (const std::string& piece : pieces) {
    if (!piece.empty()) text += (text.empty() ? "" : ", ") + piece;
  }
  return text;
}

// Process 0 stands for none known and is left out, while a percentage of 0 is shown, since the
// test is whether there is a value and not what it is.
std::string whereText(const PartStatus& part) {
  return joined({part.computer.empty() ? "" : "on " + part.computer,
                 part.process > 0 ? "process " + std::to_string(part.process) : "",
                 part.percent ? std::to_string(*part.percent) + " %" : ""});
}

// The switch has no default, so a compiler that warns of unhandled enumerators points here when a
// state is added.
std::string partDetail(const PartStatus& part) {
  const std::string byFlag = part.byBandrun ? "" : " (told by its flag: a DOS or Windows part)";
  switch (part.state) {
    case PartState::notStarted:
      return slurmText(part.slurm);
    case PartState::rendering:
      return joined({whereText(part), part.start ? "since " + utcTimeText(*part.start) : "",
                     slurmText(part.slurm)});
    // The duration needs both ends of the render; with the end alone only the time is shown. A
    // Slurm task is told here only for a kept part, which explains why the job has no task for it.
    case PartState::rendered:
      return joined({part.end ? utcTimeText(*part.end) : "",
                     part.start && part.end ? "in " + durationText(*part.end - *part.start) : "",
                     part.slurm && part.slurm->kept ? slurmText(part.slurm) : ""}) +
             byFlag;
    case PartState::failed:
      return part.detail + (part.log.empty() ? "" : "; its log: " + part.log) + byFlag;
    case PartState::stale:
      return "an earlier run's, " + part.detail;
    case PartState::lost:
      return joined({whereText(part), part.detail, slurmText(part.slurm)});
    case PartState::stopped:
      return joined({whereText(part), part.end ? utcTimeText(*part.end) : "",
                     slurmText(part.slurm)});
  }
  return "";
}

// One part reads "waiting for part 2", several read "waiting for parts 2, 3". Slurm's own state is
// added after any of the three, as it can differ from what the flags tell.
std::string glueDetail(const GlueStatus& glue) {
  std::string text;
  switch (glue.state) {
    case GlueState::waiting:
      text = "waiting for part" + std::string(glue.waitingFor.size() == 1 ? " " : "s ") +
             listed(glue.waitingFor);
      break;
    case GlueState::done:
      text = "done";
      break;
    case GlueState::failed:
      text = "failed: part" + std::string(glue.failedParts.size() == 1 ? " " : "s ") +
             listed(glue.failedParts) + " failed";
      break;
  }
  if (glue.slurmState) text += "; Slurm: " + *glue.slurmState;
  return text;
}

std::string pictureDetail(const PictureStatus& picture) {
  if (!picture.exists) return picture.name + " not yet";
  const std::string when = picture.time ? ", " + utcTimeText(*picture.time) : "";
  if (picture.current) return picture.name + " complete and current" + when;
  return picture.name + " an earlier run's, " + picture.detail + when;
}

// JSON's string: quotes, backslashes and control characters escaped.
std::string jsonString(const std::string& text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string quoted = "\"";
  for (const char character : text) {
    // Where char is signed, a byte of a UTF-8 letter is negative: it would pass for a control
    // character and index kHex before its start. The cast keeps it in 0 to 255.
    const auto code = static_cast<unsigned char>(character);
    if (character == '"' || character == '\\') {
      quoted += '\\';
      quoted += character;
    } else if (code < 0x20) {
      quoted += "\\u00";
      quoted += kHex[code >> 4];
      quoted += kHex[code & 0xf];
    } else {
      quoted += character;
    }
  }
  return quoted + "\"";
}

// Writes one JSON object in the order of the calls, each of which returns the object so that they
// chain. An empty text_ means no field yet, which decides between the opening brace and a comma.
// Names are not compared, so a caller must give each one once.
class JsonObject {
 public:
  // rawValue goes in as it stands and must already be JSON: a number, null, true or a finished
  // object or array. Plain text has to come through text(), which quotes it.
  JsonObject& field(const std::string& name, const std::string& rawValue) {
    text_ += (text_.empty() ? "{" : ", ") + jsonString(name) + ": " + rawValue;
    return *this;
  }
  JsonObject& text(const std::string& name, const std::string& value) {
    return field(name, jsonString(value));
  }
  JsonObject& number(const std::string& name, long long value) {
    return field(name, std::to_string(value));
  }
  JsonObject& flag(const std::string& name, bool value) {
    return field(name, value ? "true" : "false");
  }
  template <typename Number>
  JsonObject& optionalNumber(const std::string& name, const std::optional<Number>& value) {
    return field(name, value ? std::to_string(*value) : "null");
  }
  // The closing brace goes on a copy, so text_ itself stays open.
  std::string done() const { return text_.empty() ? "{}" : text_ + "}"; }

 private:
  std::string text_;
};

// A text, or null for an empty or missing one.
std::string jsonText(const std::optional<std::string>& text) {
  return text && !text->empty() ? jsonString(*text) : "null";
}

// The items must be JSON already; no items give [].
std::string jsonArray(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return "[" + text + "]";
}

std::string jsonNumbers(const std::vector<int>& numbers) {
  std::vector<std::string> items;
  items.reserve(numbers.size());
  for (const int number : numbers) items.push_back(std::to_string(number));
  return jsonArray(items);
}

// A kept part's empty state becomes null through jsonText, not an empty string.
std::string slurmJson(const std::optional<SlurmTask>& slurm) {
  if (!slurm) return "null";
  return JsonObject()
      .text("job", slurm->job)
      .number("task", slurm->task)
      .field("state", jsonText(slurm->state))
      .flag("kept", slurm->kept)
      .done();
}

// The numbers follow the same rule as the lines: process 0 is written as null, but a percentage of
// 0 as 0.
std::string partJson(const PartStatus& part) {
  return JsonObject()
      .number("part", part.part)
      .text("state", partStateName(part.state))
      .flag("bandrun", part.byBandrun)
      .field("computer", jsonText(part.computer))
      .field("process", part.process > 0 ? std::to_string(part.process) : "null")
      .optionalNumber("percent", part.percent)
      .optionalNumber("start", part.start)
      .optionalNumber("end", part.end)
      .field("detail", jsonText(part.detail))
      .field("log", jsonText(part.log))
      .field("slurm", slurmJson(part.slurm))
      .done();
}

const char* glueStateName(GlueState state) {
  switch (state) {
    case GlueState::waiting:
      return "waiting";
    case GlueState::done:
      return "done";
    case GlueState::failed:
      // The last enumerator leaves the switch for the return below, so the function returns a name
      // on every path; partStateName does the same with stopped.
      break;
  }
  return "failed";
}

}  // namespace

const char* partStateName(PartState state) {
  switch (state) {
    case PartState::notStarted:
      return "not started";
    case PartState::rendering:
      return "rendering";
    case PartState::rendered:
      return "rendered";
    case PartState::failed:
      return "failed";
    case PartState::stale:
      return "stale";
    case PartState::lost:
      return "lost";
    case PartState::stopped:
      break;
  }
  return "stopped";
}

// Failure is looked at first: with a failed part the answer is 3 even when a current picture
// exists. Stale, lost and stopped parts do not count as failed and give 1 until the picture is
// complete and current.
int statusExit(const JobStatus& status) {
  const bool partFailed =
      std::any_of(status.parts.begin(), status.parts.end(),
                  [](const PartStatus& part) { return part.state == PartState::failed; });
  if (partFailed || status.glue.state == GlueState::failed) return kStatusFailed;
  if (status.picture.exists && status.picture.current) return kStatusComplete;
  return kStatusNotYet;
}

std::string statusText(const JobStatus& status) {
  std::string text;
  for (const PartStatus& part : status.parts) {
    const std::string line = padded("part " + std::to_string(part.part), kNameColumn) +
                             padded(partStateName(part.state), kStateColumn) + partDetail(part);
    // A part with no detail, such as one not started, would end in the padding of its state
    // column; the line is cut after its last character that is not a space. It begins with "part",
    // so there is always one.
    text += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
  }
  text += padded("glue", kNameColumn) + glueDetail(status.glue) + "\n";
  text += padded("picture", kNameColumn) + pictureDetail(status.picture) + "\n";
  return text;
}

// The exit status is part of the document, so a script that keeps only the output still has it.
std::string statusJson(const JobStatus& status) {
  std::vector<std::string> parts;
  parts.reserve(status.parts.size());
  for (const PartStatus& part : status.parts) parts.push_back(partJson(part));
  const GlueStatus& glue = status.glue;
  const PictureStatus& picture = status.picture;
  const std::string glueObject = JsonObject()
                                     .text("state", glueStateName(glue.state))
                                     .field("waiting_for", jsonNumbers(glue.waitingFor))
                                     .field("failed_parts", jsonNumbers(glue.failedParts))
                                     .field("slurm", jsonText(glue.slurmState))
                                     .done();
  const std::string pictureObject = JsonObject()
                                        .text("name", picture.name)
                                        .flag("exists", picture.exists)
                                        .flag("current", picture.current)
                                        .optionalNumber("time", picture.time)
                                        .field("detail", jsonText(picture.detail))
                                        .done();
  return JsonObject()
             .field("parts", jsonArray(parts))
             .field("glue", glueObject)
             .field("picture", pictureObject)
             .number("exit", statusExit(status))
             .done() +
         "\n";
}

}  // namespace bandrun
