/*
 * Builds the sbatch command lines for the array job that renders the parts and for the glue job
 * that waits on it, and reads back what Slurm prints about them. The user's own sbatch options
 * pass through knownOptions, which records where each option of interest and its value stand, so
 * that other functions can refuse them, complete them or leave out a default. The parts job has to
 * be submitted first: submittedJobId takes its id from sbatch's output, and glueSubmission needs
 * that id for its dependency. The functions work on the text they are given and keep no state
 * between calls.
 */
#include "bandrun/slurm_jobs.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <map>
#include <numeric>

namespace bandrun {
namespace {

constexpr char kPartsOutput[] = "bandrun-%A-%a.out";  // array job id, task id: the part
constexpr char kGlueOutput[] = "bandrun-%j-glue.out";
constexpr std::string_view kShellQuote = "'";
constexpr std::string_view kQuotedQuote = "'\\''";  // closes the quotes, a quote, reopens them
constexpr char kPattern = '%';
constexpr std::size_t kShortestAbbreviation = 3;  // getopt takes "--arr" for --array

// One option of the user's sbatch options: its long name, and where its value is, if any.
struct SbatchOption {
  std::string name;  // "output" for -o, --output, --output=...
  // Index of the word that holds the option itself; valueWord is the same index for "--output=x"
  // and "-ox", the next one for "-o x", and empty when there is no value.
  std::size_t word = 0;
  std::optional<std::size_t> valueWord{};
  // Where the value starts within its word: 9 in "--output=x", 2 in "-ox", 0 when the value is a
  // word of its own.
  std::size_t valueOffset = 0;
};

struct KnownOption {
  char letter;  // 0: none
  std::string_view name;
  bool takesValue;
};

// An option has to be listed here before the functions below can find it by name. takesValue
// matters even for an entry that none of them asks for, since it makes knownOptions step over a
// value given as a separate word.
constexpr std::array<KnownOption, 13> kKnownOptions = {{
    {'a', "array", true},
    {'d', "dependency", true},
    {0, "wrap", true},
    {'D', "chdir", true},
    {'H', "hold", false},
    {0, "test-only", false},
    {'W', "wait", false},
    {'o', "output", true},
    {'e', "error", true},
    {'J', "job-name", true},
    {0, "export", true},
    {0, "parsable", false},
    {0, "kill-on-invalid-dep", true},
}};

const KnownOption* byLetter(char letter) {
  for (const KnownOption& known : kKnownOptions) {
    if (known.letter == letter) return &known;
  }
  return nullptr;
}

// The known option that a long name names, whole or cut short without doubt.
const KnownOption* byName(std::string_view name) {
  const KnownOption* found = nullptr;
  for (const KnownOption& known : kKnownOptions) {
    if (known.name == name) return &known;
    // "arr" finds "array", while "ar" is too short to count. A second entry with the same
    // beginning makes the name ambiguous, and the result is then null.
    if (name.size() < kShortestAbbreviation || !known.name.starts_with(name)) continue;
    if (found != nullptr) return nullptr;
    found = &known;
  }
  return found;
}

// The options that bandrun has to look at; any other word goes to sbatch unread.
std::vector<SbatchOption> knownOptions(const std::vector<std::string>& words) {
  std::vector<SbatchOption> options;
  for (std::size_t index = 0; index < words.size(); ++index) {
    const std::string& word = words[index];
    const bool isLong = word.starts_with("--");
    if (word.size() < 2 || word[0] != '-') continue;
    const std::size_t equals = isLong ? word.find('=') : std::string::npos;
    // The name lies between the dashes and the "=": in "--output=x" the "=" is at 8, which leaves
    // 6 characters. Without a "=", npos less 2 is still far beyond the word's end, so substr takes
    // all the rest.
    const KnownOption* known =
        isLong ? byName(std::string_view(word).substr(2, equals - std::min(equals, 2UL)))
               : byLetter(word[1]);
    if (known == nullptr) continue;
    SbatchOption option{std::string(known->name), index};
    if (equals != std::string::npos) {
      option.valueWord = index;
      option.valueOffset = equals + 1;
    } else if (!isLong && word.size() > 2 && known->takesValue) {
      option.valueWord = index;
      option.valueOffset = 2;
    } else if (known->takesValue && index + 1 < words.size()) {
      // Moving the index on keeps the value from being read as an option: in "-o -a" the "-a" is a
      // file name, not --array. An option at the very end that lacks its value is still recorded,
      // with valueWord empty.
      option.valueWord = ++index;
    }
    options.push_back(option);
  }
  return options;
}

// A missing value and an empty one both come out as empty text.
std::string valueOf(const std::vector<std::string>& words, const SbatchOption& option) {
  return option.valueWord ? words[*option.valueWord].substr(option.valueOffset) : "";
}

bool isOutputOption(const SbatchOption& option) {
  return option.name == "output" || option.name == "error";
}

bool namesJob(const std::vector<std::string>& options) {
  const std::vector<SbatchOption> known = knownOptions(options);
  return std::any_of(known.begin(), known.end(),
                     [](const SbatchOption& option) { return option.name == "job-name"; });
}

// A relative output name is the job's working directory's, which Slurm expands along with the
// name: it is made absolute here with the directory's "%" doubled.
std::vector<std::string> outputsMadeAbsolute(std::vector<std::string> words,
                                             const std::string& workDirectory) {
  // The positions found beforehand stay valid during the loop, because an insertion lengthens a
  // word but never adds or removes one.
  for (const SbatchOption& option : knownOptions(words)) {
    if (!isOutputOption(option) || !option.valueWord) continue;
    std::string& word = words[*option.valueWord];
    if (word.substr(option.valueOffset).starts_with('/')) continue;
    // With the directory "/a%b", "--output=logs/%j.out" becomes "--output=/a%%b/logs/%j.out": the
    // user's own patterns still expand, the directory's "%" does not.
    word.insert(option.valueOffset, slurmLiteral(workDirectory) + "/");
  }
  return words;
}

std::vector<std::string> withOptions(std::vector<std::string> arguments, const SlurmSubmission& job,
                                     const std::string& workDirectory, const std::string& output,
                                     const std::string& command) {
  arguments.push_back("--chdir=" + workDirectory);
  // Only an output option replaces this default; --error alone leaves it in place. The default
  // lies in the job directory even when the job runs elsewhere, as the glue job may.
  if (!namesOutput(job.options)) {
    arguments.push_back("--output=" + slurmLiteral(job.jobDirectory) + "/" + output);
  }
  // The user's options after bandrun's own, so that theirs win where both name one; last, so
  // that one that lacks its value ends sbatch instead of taking the command for it.
  arguments.push_back("--wrap=" + command);
  const std::vector<std::string> options = outputsMadeAbsolute(job.options, workDirectory);
  arguments.insert(arguments.end(), options.begin(), options.end());
  return arguments;
}

std::vector<std::string> named(const SlurmSubmission& job, const std::string& role) {
  std::vector<std::string> arguments = {kSbatch, "--parsable"};
  // A job name among the user's options goes to both jobs as it is; otherwise the role tells the
  // two apart.
  if (!namesJob(job.options)) arguments.push_back("--job-name=" + job.scene + "-" + role);
  return arguments;
}

// A key starts with a letter and may hold "_", ":" and "/" before its first "=", as in
// "CPUs/Task=1". A token that fails this counts as more of the value before it.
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
  // Points into the map at the value being read; std::map keeps its elements in place, so adding
  // further keys does not invalidate it. While it is null, before the first key, stray tokens are
  // dropped.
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

// The text must be a number from end to end and fit an int: "", "12x" and "+5" give nothing. A
// leading minus is accepted.
std::optional<int> wholeNumber(std::string_view text) {
  int value = 0;
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || stop != text.data() + text.size()) return std::nullopt;
  return value;
}

// "1", "2-3", "1,4-5", "2-9%4" (at most 4 at once): the task ids it names.
std::vector<int> taskIds(std::string_view text) {
  std::vector<int> ids;
  // The limit on tasks at once is cut off first, so "2-9%4" is read as "2-9".
  text = text.substr(0, text.find('%'));
  while (!text.empty()) {
    const std::size_t comma = std::min(text.find(','), text.size());
    const std::string_view range = text.substr(0, comma);
    text.remove_prefix(std::min(comma + 1, text.size()));
    const std::size_t dash = range.find('-');
    const std::optional<int> first = wholeNumber(range.substr(0, dash));
    const std::optional<int> last =
        dash == std::string_view::npos ? first : wholeNumber(range.substr(dash + 1));
    // One unreadable or backward range discards the whole list, not just itself, so a caller sees
    // either everything the text names or nothing. "3-" and "-3" end here too, since one side of
    // the dash is empty.
    if (!first || !last || *last < *first) return {};
    for (int id = *first; id <= *last; ++id) ids.push_back(id);
  }
  return ids;
}

// Task ids (ascending) as --array names them, a run of consecutive ones as a range: "1-4",
// "2,5", "1-3,5".
std::string tasksText(const std::vector<int>& tasks) {
  std::string text;
  // Each round takes one run of consecutive ids. For 1, 2, 3, 5 the first round ends with last at
  // 2 and writes "1-3", and the second writes ",5". An empty list gives empty text, which taskIds
  // reads back as an empty list.
  for (std::size_t first = 0; first < tasks.size();) {
    std::size_t last = first;
    while (last + 1 < tasks.size() && tasks[last + 1] == tasks[last] + 1) ++last;
    text += (text.empty() ? "" : ",") + std::to_string(tasks[first]);
    if (last > first) text += "-" + std::to_string(tasks[last]);
    first = last + 1;
  }
  return text;
}

// Parts are numbered from 1, so 3 gives 1, 2, 3; a count of 0 or less gives an empty list.
std::vector<int> everyPart(int parts) {
  std::vector<int> all(static_cast<std::size_t>(std::max(parts, 0)));
  std::iota(all.begin(), all.end(), 1);
  return all;
}

}  // namespace

// Within single quotes the shell takes every character literally except the quote itself, so that
// is the only one to replace. Empty text becomes '', still a word.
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
  const std::vector<SbatchOption> known = knownOptions(options);
  return std::any_of(known.begin(), known.end(),
                     [](const SbatchOption& option) { return option.name == "output"; });
}

// Slurm reads "%%" in a file name as one "%", so "a%b" has to be passed as "a%%b".
std::string slurmLiteral(std::string_view text) {
  std::string literal;
  for (const char character : text) {
    literal += character;
    if (character == kPattern) literal += kPattern;
  }
  return literal;
}

// Array, dependency, wrap and chdir are options that bandrun sets itself, and the user's words
// come later on the command line, where they would win. The first such option is returned as the
// user typed it. A name added to kShapes must be in kKnownOptions as well, or it is not found.
std::optional<RefusedOption> shapeChangingOption(const std::vector<std::string>& options) {
  constexpr std::array<std::pair<std::string_view, ShapeOption>, 7> kShapes = {{
      {"array", ShapeOption::array},
      {"dependency", ShapeOption::dependency},
      {"wrap", ShapeOption::wrap},
      {"chdir", ShapeOption::chdir},
      {"hold", ShapeOption::hold},
      {"test-only", ShapeOption::testOnly},
      {"wait", ShapeOption::wait},
  }};
  for (const SbatchOption& option : knownOptions(options)) {
    for (const auto& [name, shape] : kShapes) {
      if (option.name == name) return RefusedOption{options[option.word], shape};
    }
  }
  return std::nullopt;
}

std::optional<std::string> environmentDropped(const std::vector<std::string>& options) {
  for (const SbatchOption& option : knownOptions(options)) {
    if (option.name != "export") continue;
    const std::string value = valueOf(options, option);
    bool all = false;
    for (std::string_view rest = value; !rest.empty();) {
      const std::size_t comma = std::min(rest.find(','), rest.size());
      // ALL has to be an item by itself: "ALL,X=1" passes, while "NONE" or "X,Y" is reported. Each
      // --export is judged alone, so a later one with ALL does not make up for an earlier one
      // without it.
      all = all || rest.substr(0, comma) == "ALL";
      rest.remove_prefix(std::min(comma + 1, rest.size()));
    }
    if (!all) return "--export=" + value;
  }
  return std::nullopt;
}

std::vector<std::string> outputDirectories(const std::vector<std::string>& options,
                                           const std::string& workDirectory) {
  std::vector<std::string> directories;
  for (const SbatchOption& option : knownOptions(options)) {
    if (!isOutputOption(option)) continue;
    const std::string value = valueOf(options, option);
    const std::size_t slash = value.rfind('/');
    if (slash == std::string::npos) continue;
    // "logs/x.out" gives "logs"; for "/x.out" the slash is at 0, and the minimum of 1 keeps "/"
    // instead of empty text.
    const std::string directory = value.substr(0, std::max<std::size_t>(slash, 1));
    // A directory with a pattern in it gets its real name only when Slurm expands it for a job, so
    // it cannot be listed here.
    if (directory.find(kPattern) != std::string::npos) continue;
    std::string path = directory.starts_with('/') ? "" : workDirectory + "/";
    directories.push_back(path.append(directory));
  }
  return directories;
}

std::vector<std::string> partsSubmission(const SlurmSubmission& job) {
  // The task id is expanded by the job's shell, not at submission, so that one command serves the
  // whole array and each task renders the part of its own number. With exec, bandrun replaces that
  // shell, and its exit status becomes the task's.
  std::string command =
      "exec " + shellWord(job.bandrun) + " part \"$SLURM_ARRAY_TASK_ID\" --no-glue";
  if (job.retries > 0) command += " --retries " + std::to_string(job.retries);
  // Tasks 2 and 5 with atOnce 4 give "--array=2,5%4"; no tasks and 4 parts give "--array=1-4".
  std::string array = "--array=" + tasksText(submittedParts(job.tasks, job.parts));
  if (job.atOnce) array += kPattern + std::to_string(*job.atOnce);
  std::vector<std::string> arguments = named(job, "parts");
  arguments.push_back(array);
  return withOptions(arguments, job, job.jobDirectory, kPartsOutput, command);
}

std::vector<std::string> glueSubmission(const SlurmSubmission& job, const std::string& partsJob) {
  const std::string command = "exec " + shellWord(job.bandrun) + " glue --timeout " +
                              std::to_string(kGlueJobTimeoutSeconds);
  std::vector<std::string> arguments = named(job, "glue");
  // With afterok on an array job, the glue starts only after every task has exited with 0. If one
  // fails, the dependency can no longer be met, and the next option has Slurm cancel the glue job
  // instead of leaving it pending.
  arguments.push_back("--dependency=afterok:" + partsJob);
  arguments.emplace_back("--kill-on-invalid-dep=yes");
  return withOptions(arguments, job, job.glueDirectory, kGlueOutput, command);
}

bandfarm::StateRecord slurmJobsFields(const SlurmJobsRecord& record) {
  return {{"parts", record.parts},
          {"glue", record.glue},
          {"submitted", std::to_string(record.submitted)},
          {"scene", record.scene},
          {"tasks", tasksText(record.tasks)}};
}

std::optional<SlurmJobsRecord> slurmJobsOf(bandfarm::StateRecord fields) {
  // Both job ids are required. The other fields may be absent: the time then becomes 0, and an
  // empty task list stands for every part in submittedParts.
  if (fields["parts"].empty() || fields["glue"].empty()) return std::nullopt;
  return SlurmJobsRecord{fields["parts"], fields["glue"],
                         bandfarm::numberField(fields, "submitted").value_or(0), fields["scene"],
                         taskIds(fields["tasks"])};
}

std::vector<int> submittedParts(const std::vector<int>& tasks, int parts) {
  return tasks.empty() ? everyPart(parts) : tasks;
}

std::optional<std::string> submittedJobId(std::string_view output) {
  while (!output.empty() && std::isspace(static_cast<unsigned char>(output.back())) != 0) {
    output.remove_suffix(1);
  }
  // With --parsable sbatch prints the id, followed by ";" and the cluster's name where there is
  // one: "123;west" gives "123". Output that is not a number up to there gives nothing.
  const std::string_view id = output.substr(0, output.find(';'));
  if (id.empty() || !wholeNumber(id)) return std::nullopt;
  return std::string(id);
}

std::vector<SlurmJobRecord> readJobRecords(std::string_view scontrolOutput) {
  std::vector<SlurmJobRecord> records;
  while (!scontrolOutput.empty()) {
    const std::size_t end = std::min(scontrolOutput.find('\n'), scontrolOutput.size());
    // Each line has to hold one whole job. Looking up an absent key yields empty text, so a line
    // without JobId is skipped, and a job without ArrayTaskId gets no task ids.
    std::map<std::string, std::string> fields = fieldsOf(scontrolOutput.substr(0, end));
    scontrolOutput.remove_prefix(std::min(end + 1, scontrolOutput.size()));
    if (fields["JobId"].empty()) continue;
    records.push_back({fields["JobId"], taskIds(fields["ArrayTaskId"]), fields["JobState"],
                       fields["Reason"], fields["ExitCode"], fields["StdOut"]});
  }
  return records;
}

// The whole word has to match, so "COMPLETING" is not final, nor is a state that this list does
// not know.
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
  // The signal goes before the status, as in a shell: "0:9" gives 137 and "2:0" gives 2. Text
  // without a readable status, such as an empty one, counts as 1, a failure.
  if (signal && *signal != 0) return kSignalBase + *signal;
  return status.value_or(1);
}

}  // namespace bandrun
