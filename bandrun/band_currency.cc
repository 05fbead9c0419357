#include "bandrun/band_currency.h"

#include "bandrun/batch_lines.h"
#include "bandrun/part_run.h"
#include "bandrun/render_record.h"

namespace bandrun {
namespace {

constexpr std::string_view kFailedWord = "FAILED";

void consider(CurrencyLimit& limit, std::optional<std::int64_t> time, const std::string& name) {
  if (time && *time > limit.notBefore) {
    limit.notBefore = *time;
    limit.newest = name;
  }
}

bool hasExtension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot != std::string::npos && name.find_first_of("/\\", dot) == std::string::npos;
}

}  // namespace

std::optional<std::string> sceneName(const PartSteps& steps) {
  for (std::size_t word = 1; word < steps.render.size(); ++word) {
    const std::string& text = steps.render[word];
    if (text.size() > 2 && (text[0] == '-' || text[0] == '+') &&
        (text[1] == 'i' || text[1] == 'I')) {
      return text.substr(2);
    }
  }
  return std::nullopt;
}

std::optional<std::string> scenePath(Host& host, const std::string& name) {
  const std::optional<std::string> mapped = host.hostPathOfDosName(name);
  if (!mapped) return std::nullopt;
  const std::string found = host.pathIgnoringCase(*mapped);
  if (host.exists(found) || hasExtension(name)) return found;
  return host.pathIgnoringCase(*mapped + ".pov");
}

CurrencyLimit currencyLimit(Host& host, int part, const PartSteps& steps) {
  CurrencyLimit limit;
  const std::string batchFile = host.pathIgnoringCase(partFileName(part));
  consider(limit, host.modificationTime(batchFile), batchFile);
  if (const std::optional<std::string> scene = sceneName(steps)) {
    if (const std::optional<std::string> path = scenePath(host, *scene)) {
      consider(limit, host.modificationTime(*path), *scene);
    } else {
      limit.unseenScene = *scene;
    }
  }
  if (const std::optional<RenderRecord> render = readRenderRecord(host, part)) {
    consider(limit, render->start, "its render's start");
  }
  return limit;
}

std::optional<std::string> earlierRunReason(Host& host, const std::string& path,
                                            const CurrencyLimit& limit) {
  const std::optional<std::int64_t> time = host.modificationTime(path);
  if (!time || *time >= limit.notBefore) return std::nullopt;
  return "older than " + limit.newest;
}

FlagReading readFlag(Host& host, const std::string& path, const CurrencyLimit& limit) {
  if (!host.exists(path)) return {FlagState::missing, ""};
  if (std::optional<std::string> why = earlierRunReason(host, path, limit)) {
    return {FlagState::earlier, *why};
  }
  // A flag is a line or two; more is no flag of a failure.
  constexpr std::size_t kFlagBytes = 4096;
  Result<std::string> text = host.readFileStart(path, kFlagBytes);
  if (failureOf(text)) return {FlagState::succeeded, ""};
  if (std::optional<std::string> cause = failureOfFlag(std::get<std::string>(text))) {
    return {FlagState::failed, *cause};
  }
  return {FlagState::succeeded, ""};
}

std::string failedFlagText(const std::string& cause) {
  return std::string(kFailedWord) + " " + cause;
}

std::optional<std::string> failureOfFlag(std::string_view text) {
  const std::vector<std::string> words = splitAtBlanks(text.substr(0, text.find_first_of("\r\n")));
  if (words.empty() || words.front() != kFailedWord) return std::nullopt;
  std::string cause;
  for (std::size_t word = 1; word < words.size(); ++word) {
    cause += (cause.empty() ? "" : " ") + words[word];
  }
  return cause;
}

}  // namespace bandrun
