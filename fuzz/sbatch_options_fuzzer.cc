// bandrun's reading of the user's sbatch options under any words: a refused option is one of
// the words; the logs' directories it checks are absolute, their names beyond the working
// directory without a Slurm pattern; in both
// submissions every log name of the user's is absolute, bandrun's own options and the command
// come first and the user's words last, unchanged but for a relative log name made absolute,
// and a "%" of the job's directory is doubled wherever Slurm expands it.
//
// Input: the job's directory, then the options, each ended by a NUL byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bandrun/slurm_jobs.h"

namespace {

using namespace bandrun;

constexpr std::string_view kOwnOutput = "--output=";

void require(bool condition) {
  if (!condition) std::abort();
}

std::vector<std::string> wordsOf(std::string_view text) {
  std::vector<std::string> words;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\0'), text.size());
    words.emplace_back(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return words;
}

// The text that Slurm makes of a literal: each "%%" is one "%".
std::string unescaped(std::string_view literal) {
  std::string text;
  for (std::size_t index = 0; index < literal.size(); ++index) {
    text += literal[index];
    if (literal[index] == '%') {
      require(index + 1 < literal.size() && literal[index + 1] == '%');
      ++index;
    }
  }
  return text;
}

void checkSubmission(const std::vector<std::string>& submission, const SlurmSubmission& job,
                     const std::string& workDirectory) {
  require(submission.size() >= 5 + job.options.size());
  require(submission[0] == "sbatch" && submission[1] == "--parsable");
  const auto users = submission.end() - static_cast<std::ptrdiff_t>(job.options.size());
  require(users[-1].starts_with("--wrap=exec "));
  for (std::size_t index = 0; index < job.options.size(); ++index) {
    const std::string& word = users[static_cast<std::ptrdiff_t>(index)];
    require(word == job.options[index] ||
            word.find(slurmLiteral(workDirectory) + "/") != std::string::npos);
  }
  // bandrun's own log: in the job's directory, its "%" standing for itself.
  const auto own = std::find_if(submission.begin(), submission.end(), [](const std::string& word) {
    return word.starts_with(kOwnOutput);
  });
  if (own < users) {
    const std::string name = own->substr(kOwnOutput.size());
    if (name.starts_with(slurmLiteral(job.jobDirectory) + "/")) {
      require(unescaped(name.substr(0, name.rfind('/'))) == job.jobDirectory);
    }
  }
  // No log name is left to the working directory, whose "%" Slurm would expand.
  for (const std::string& logs : outputDirectories(submission, "\x01")) {
    require(logs.starts_with('/'));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> words =
      wordsOf(std::string_view(reinterpret_cast<const char*>(data), size));
  if (words.empty()) return 0;
  const std::string directory = "/" + words.front();
  words.erase(words.begin());
  require(unescaped(slurmLiteral(directory)) == directory);

  if (const auto refused = shapeChangingOption(words)) {
    require(std::find(words.begin(), words.end(), refused->word) != words.end());
  }
  for (const std::string& logs : outputDirectories(words, directory)) {
    const std::string_view named =
        logs.starts_with(directory + "/") ? std::string_view(logs).substr(directory.size()) : logs;
    require(logs.starts_with('/') && named.find('%') == std::string_view::npos);
  }
  const SlurmSubmission job{"/opt/bandrun", directory, directory + "/glue", 3, words};
  checkSubmission(partsSubmission(job), job, job.jobDirectory);
  checkSubmission(glueSubmission(job, "41"), job, job.glueDirectory);
  return 0;
}
