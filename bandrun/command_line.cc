/*
 * Turns the argument words into a CommandLine, or into a Failure with the usage status.
 * readCommandLine picks a reader by the first word and hands it a cursor over the rest; the reader
 * takes words from the front, and the first one it cannot place ends the reading. In the option
 * loops an option counts as unseen while its field still holds its default, so a second copy falls
 * through to the refusal. Values are checked for form and range alone.
 */
#include "bandrun/command_line.h"

#include <charconv>

#include "bandrun/messages.h"

namespace bandrun {
namespace {

using Arguments = std::span<const std::string>;

constexpr char kJobsOption[] = "-j";
constexpr char kRetriesOption[] = "--retries";
constexpr char kWeightsOption[] = "--weights";
// A speed a million times another's is no speed a job of nine parts could use.
constexpr double kMostWeight = 1e6;

Failure notUnderstood(const std::string& word) {
  return {kExitUsage, word.starts_with('-') ? messages::unknownOption(word)
                                            : messages::unexpectedArgument(word)};
}

// The words of one command, taken from the front.
class Words {
 public:
  // Holds a view of the caller's array, not copies, so that array must outlive it. A Words passed
  // by value gives the callee its own position; helpers that must move the reader's position take
  // it by reference.
  explicit Words(Arguments words) : words_(words) {}
  bool empty() const { return words_.empty(); }
  const std::string& front() const { return words_.front(); }
  // Gives nothing once the words have run out, which lets number() report a missing value the same
  // way as a malformed one.
  std::optional<std::string> take() {
    if (words_.empty()) return std::nullopt;
    std::string word = words_.front();
    words_ = words_.subspan(1);
    return word;
  }
  Arguments rest() const { return words_; }

 private:
  Arguments words_;
};

// A whole decimal number from `lowest` up, as the value of `option`.
Result<int> number(const std::string& option, const std::optional<std::string>& text,
                   int lowest) {
  if (text) {
    int value = 0;
    const char* end = text->data() + text->size();
    const auto [stop, error] = std::from_chars(text->data(), end, value);
    // The whole text must be used: "4x" stops at the x and is refused. So are "+4", which
    // from_chars does not read, and a number too large for an int, which sets the error.
    if (error == std::errc{} && stop == end && value >= lowest && !text->empty()) return value;
  }
  return Failure{kExitUsage, messages::notANumber(option, text, lowest)};
}

// "-j N" or "-jN"; `word` is the one already taken.
Result<int> jobsValue(const std::string& word, Words& words) {
  if (word == kJobsOption) return number(kJobsOption, words.take(), 1);
  // For "-j8" the text after the prefix, "8", gets the same check as a separate word would.
  // "-jobs" also comes this way: it leaves "obs" and fails as a number, not as an unknown option.
  return number(kJobsOption, word.substr(std::string_view(kJobsOption).size()), 1);
}

bool isJobsOption(const std::string& word) { return word.starts_with(kJobsOption); }

// Every word taken, or the first one that was not.
Outcome nothingLeft(const Words& words) {
  if (words.empty()) return std::nullopt;
  return notUnderstood(words.front());
}

// "--retries K": the value follows the option.
Outcome takeRetries(Words& words, std::optional<int>& retries) {
  Result<int> value = number(kRetriesOption, words.take(), 0);
  if (const Failure* failed = failureOf(value)) return *failed;
  retries = std::get<int>(value);
  return std::nullopt;
}

// An option that every rendering command takes once: nothing when `word` is none of them.
std::optional<Outcome> takeRenderOption(const std::string& word, Words& words,
                                        CommandLine& line) {
  // The outer optional is empty when the word is not taken, a repeated --retries included, and the
  // caller then tries its next branch. When it is filled, the inner Outcome holds the value's
  // failure, or nothing on success.
  if (word == kRetriesOption && !line.retries) return takeRetries(words, line.retries);
  return std::nullopt;
}

Result<CommandLine> readPart(Words words) {
  CommandLine line{.command = Command::part};
  // The number is required and must come before the options. Only its lower bound is tested, as
  // the count of parts is not known here.
  Result<int> part = number("part", words.take(), 1);
  if (const Failure* failed = failureOf(part)) return *failed;
  line.part = std::get<int>(part);
  while (!words.empty()) {
    const std::string word = *words.take();
    if (word == "--no-glue" && line.glue) {
      line.glue = false;
    } else if (std::optional<Outcome> taken = takeRenderOption(word, words, line)) {
      if (*taken) return **taken;
    } else {
      return notUnderstood(word);
    }
  }
  return line;
}

Result<CommandLine> readGlue(Words words) {
  CommandLine line{.command = Command::glue};
  while (!words.empty()) {
    const std::string word = *words.take();
    if (word == "--from-bands" && !line.fromBands) {
      line.fromBands = true;
    } else if (word == "--timeout" && !line.timeoutSeconds) {
      // Zero passes and is stored, so it stays distinct from no timeout at all, which leaves the
      // optional empty.
      Result<int> seconds = number("--timeout", words.take(), 0);
      if (const Failure* failed = failureOf(seconds)) return *failed;
      line.timeoutSeconds = std::get<int>(seconds);
    } else {
      return notUnderstood(word);
    }
  }
  return line;
}

Result<CommandLine> readLocal(Words words) {
  CommandLine line{.command = Command::local};
  while (!words.empty()) {
    const std::string word = *words.take();
    if (word == "--resume" && !line.resume) {
      line.resume = true;
    } else if (std::optional<Outcome> taken = takeRenderOption(word, words, line)) {
      if (*taken) return **taken;
    } else if (isJobsOption(word) && !line.jobs) {
      Result<int> jobs = jobsValue(word, words);
      if (const Failure* failed = failureOf(jobs)) return *failed;
      line.jobs = std::get<int>(jobs);
    } else {
      return notUnderstood(word);
    }
  }
  return line;
}

// Sets the flag that `word` names; false for a word that is no such flag or comes twice.
bool takeSlurmFlag(const std::string& word, SlurmRequest& request) {
  bool* flag = nullptr;
  if (word == "--wait") flag = &request.wait;
  if (word == "--follow") flag = &request.follow;
  if (word == "--parsable") flag = &request.parsable;
  if (word == "--resume") flag = &request.resume;
  // A null pointer means that no name matched, a flag already true that the word is a repeat;
  // readSlurm then tries its other options and refuses the word.
  if (flag == nullptr || *flag) return false;
  *flag = true;
  return true;
}

Result<CommandLine> readSlurm(Words words) {
  CommandLine line{.command = Command::slurm};
  SlurmRequest& request = line.slurm;
  // Stops before "--" without taking it, so that no word behind it is read as one of bandrun's own
  // options.
  while (!words.empty() && words.front() != "--") {
    const std::string word = *words.take();
    if (takeSlurmFlag(word, request)) continue;
    if (word == kRetriesOption && !request.retries) {
      if (Outcome failed = takeRetries(words, request.retries)) return *failed;
      continue;
    }
    if (!isJobsOption(word) || request.atOnce) return notUnderstood(word);
    Result<int> atOnce = jobsValue(word, words);
    if (const Failure* failed = failureOf(atOnce)) return *failed;
    request.atOnce = std::get<int>(atOnce);
  }
  // Takes the "--" that ended the loop, if there was one, and keeps what follows unread: "--wait
  // -- --mem=4G" sets wait and gives the single sbatch option "--mem=4G".
  if (words.take()) request.sbatchOptions.assign(words.rest().begin(), words.rest().end());
  // Following submits nothing, so nothing of a submission goes with it.
  if (request.follow && (request.wait || request.parsable || request.atOnce || request.resume ||
                         request.retries || !request.sbatchOptions.empty())) {
    return Failure{kExitUsage, messages::followAlone()};
  }
  return line;
}

// "2,1,1.5": positive numbers, one for each part.
std::optional<std::vector<double>> weightList(const std::string& text) {
  std::vector<double> weights;
  const char* next = text.data();
  const char* end = text.data() + text.size();
  while (true) {
    double weight = 0;
    const auto [stop, error] = std::from_chars(next, end, weight);
    // from_chars also reads "nan" and "inf". The negated comparison refuses the first, since NaN
    // is not greater than anything, and the upper limit refuses the second. An empty text or a
    // comma at the end leaves no number to read and fails here too.
    if (error != std::errc{} || !(weight > 0) || weight > kMostWeight) return std::nullopt;
    weights.push_back(weight);
    if (stop == end) return weights;
    if (*stop != ',') return std::nullopt;
    next = stop + 1;
  }
}

Result<CommandLine> readBalance(Words words) {
  CommandLine line{.command = Command::balance};
  while (!words.empty()) {
    const std::string word = *words.take();
    // weightList never returns an empty list, so a filled one means that the option was already
    // given.
    if (word != kWeightsOption || !line.weights.empty()) return notUnderstood(word);
    const std::optional<std::string> text = words.take();
    std::optional<std::vector<double>> weights = text ? weightList(*text) : std::nullopt;
    if (!weights) return Failure{kExitUsage, messages::notWeights(text)};
    line.weights = std::move(*weights);
  }
  return line;
}

Result<CommandLine> readAlone(Command command, const Words& words) {
  if (Outcome extra = nothingLeft(words)) return *extra;
  return CommandLine{.command = command};
}

Result<CommandLine> readStatus(Words words) {
  CommandLine line{.command = Command::status};
  // The option counts only as the first word; whatever is left after it, a second --json included,
  // is refused by nothingLeft.
  if (!words.empty() && words.front() == "--json") {
    line.json = true;
    words.take();
  }
  if (Outcome extra = nothingLeft(words)) return *extra;
  return line;
}

// A name that begins with "-" would be an option mistyped, not a picture anyone wants.
Result<CommandLine> readPreview(Words words) {
  CommandLine line{.command = Command::preview};
  // A word that fails this test is not taken, so it is still at the front when nothingLeft looks
  // and becomes the one named in the failure.
  if (!words.empty() && !words.front().empty() && !words.front().starts_with('-')) {
    line.previewName = words.take();
  }
  if (Outcome extra = nothingLeft(words)) return *extra;
  return line;
}

}  // namespace

Result<CommandLine> readCommandLine(Arguments arguments) {
  if (arguments.empty()) return Failure{kExitUsage, messages::usage()};
  const std::string& command = arguments[0];
  const Words options(arguments.subspan(1));
  if (command == "--help") return readAlone(Command::help, options);
  if (command == "--version") return readAlone(Command::version, options);
  if (command == "part") return readPart(options);
  if (command == "glue") return readGlue(options);
  if (command == "local") return readLocal(options);
  if (command == "slurm") return readSlurm(options);
  if (command == "reset") return readAlone(Command::reset, options);
  if (command == "status") return readStatus(options);
  if (command == "preview") return readPreview(options);
  if (command == "balance") return readBalance(options);
  return command.starts_with('-') ? notUnderstood(command)
                                  : Failure{kExitUsage, messages::unknownCommand(command)};
}

}  // namespace bandrun
