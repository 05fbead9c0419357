#include "bandrun/slurm_jobs.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <map>

namespace bandrun {
namespace {

constexpr char kPartsOutput[] = "bandrun-%A-%a.out";  // array job id, task id: the part
constexpr char kGlueOutput[] = "bandrun-%j-glue.out";
constexpr std::string_view kShellQuote = "'";
constexpr std::string_view kQuotedQuote = "'\\''";  // closes the quotes, a quote, reopens them

std::vector<std::string> withOptions(std::vector<std::string> arguments, const SlurmSubmission& job,
                                     const std::string& output, const std::string& command) {
  if (!namesOutput(job.options)) arguments.push_back("--output=" + output);
  // The user's options after bandrun's own, so that theirs win where both name one.
  arguments.insert(arguments.end(), job.options.begin(), job.options.end());
  arguments.push_back("--wrap=" + command);
  return arguments;
}

bool isKey(std::string_view token) {
  const std::size_t equals = token.find('=');
  if (equals == std::string_view::npos || equals == 0 ||
      std::isalpha(static_cast<unsigned char>(token.front())) == 0) {
    return false;
  }
  return std::all_of(
      token.begin(), token.begin() + static_cast<std::ptrdiff_t>(equals), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == ':' || c == '/';
      });
}

// "Key=Value Key=Value ...": a value with blanks in it (a path) goes on to the next key.
std::map<std::string, std::string> fieldsOf(std::string_view line) {
  std::map<std::string, std::string> fields;
  std::string* value = nullptr;
  std::size_t position = 0;
  while (position < line.size()) {
    const std::size_t end = std::min(line.find(' ', position), line.size());
    const std::string_view token = line.substr(position, end - position);
    position = end + 1;
    if (isKey(token)) {
      const std::size_t equals = token.find('=');
      value = &fields[std::string(token.substr(0, equals))];
      *value = std::string(token.substr(equals + 1));
    } else if (value != nullptr && !token.empty()) {
      *value += " " + std::string(token);
    }
  }
  return fields;
}

std::optional<int> wholeNumber(std::string_view text) {
  int value = 0;
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || stop != text.data() + text.size()) return std::nullopt;
  return value;
}

// "1", "2-3", "1,4-5", "2-9%4" (at most 4 at once): the task ids it names.
std::vector<int> taskIds(std::string_view text) {
  std::vector<int> ids;
  text = text.substr(0, text.find('%'));
  while (!text.empty()) {
    const std::size_t comma = std::min(text.find(','), text.size());
    const std::string_view range = text.substr(0, comma);
    text.remove_prefix(std::min(comma + 1, text.size()));
    const std::size_t dash = range.find('-');
    const std::optional<int> first = wholeNumber(range.substr(0, dash));
    const std::optional<int> last =
        dash == std::string_view::npos ? first : wholeNumber(range.substr(dash + 1));
    if (!first || !last || *last < *first) return {};
    for (int id = *first; id <= *last; ++id) ids.push_back(id);
  }
  return ids;
}

}  // namespace

std::string shellWord(std::string_view text) {
  std::string word(kShellQuote);
  for (const char character : text) {
    if (character == kShellQuote.front()) {
      word += kQuotedQuote;
    } else {
      word += character;
    }
  }
  return word + std::string(kShellQuote);
}

bool namesOutput(const std::vector<std::string>& options) {
  return std::any_of(options.begin(), options.end(), [](const std::string& option) {
    return option == "--output" || option.starts_with("--output=") || option.starts_with("-o");
  });
}

std::vector<std::string> partsSubmission(const SlurmSubmission& job) {
  const std::string command =
      "exec " + shellWord(job.bandrun) + " part \"$SLURM_ARRAY_TASK_ID\" --no-glue";
  return withOptions({kSbatch, "--parsable", "--job-name=bandrun-parts",
                      "--array=1-" + std::to_string(job.parts), "--chdir=" + job.jobDirectory},
                     job, kPartsOutput, command);
}

std::vector<std::string> glueSubmission(const SlurmSubmission& job, const std::string& partsJob) {
  const std::string command = "exec " + shellWord(job.bandrun) + " glue --timeout " +
                              std::to_string(kGlueJobTimeoutSeconds);
  return withOptions(
      {kSbatch, "--parsable", "--job-name=bandrun-glue", "--dependency=afterok:" + partsJob,
       "--kill-on-invalid-dep=yes", "--chdir=" + job.glueDirectory},
      job, job.jobDirectory + "/" + kGlueOutput, command);
}

std::optional<std::string> submittedJobId(std::string_view output) {
  while (!output.empty() && std::isspace(static_cast<unsigned char>(output.back())) != 0) {
    output.remove_suffix(1);
  }
  const std::string_view id = output.substr(0, output.find(';'));
  if (id.empty() || !wholeNumber(id)) return std::nullopt;
  return std::string(id);
}

std::vector<SlurmJobRecord> readJobRecords(std::string_view scontrolOutput) {
  std::vector<SlurmJobRecord> records;
  while (!scontrolOutput.empty()) {
    const std::size_t end = std::min(scontrolOutput.find('\n'), scontrolOutput.size());
    std::map<std::string, std::string> fields = fieldsOf(scontrolOutput.substr(0, end));
    scontrolOutput.remove_prefix(std::min(end + 1, scontrolOutput.size()));
    if (fields["JobId"].empty()) continue;
    records.push_back({fields["JobId"], taskIds(fields["ArrayTaskId"]), fields["JobState"],
                       fields["Reason"], fields["ExitCode"], fields["StdOut"]});
  }
  return records;
}

bool isFinalState(std::string_view state) {
  constexpr std::array<std::string_view, 10> kFinal = {
      "COMPLETED", "FAILED",    "CANCELLED",     "TIMEOUT",  "NODE_FAIL",
      "PREEMPTED", "BOOT_FAIL", "OUT_OF_MEMORY", "DEADLINE", "REVOKED"};
  return std::find(kFinal.begin(), kFinal.end(), state) != kFinal.end();
}

int statusOfExitCode(std::string_view exitCode) {
  constexpr int kSignalBase = 128;
  const std::size_t colon = exitCode.find(':');
  const std::optional<int> status = wholeNumber(exitCode.substr(0, colon));
  const std::optional<int> signal = colon == std::string_view::npos
                                        ? std::optional<int>(0)
                                        : wholeNumber(exitCode.substr(colon + 1));
  if (signal && *signal != 0) return kSignalBase + *signal;
  return status.value_or(1);
}

}  // namespace bandrun
