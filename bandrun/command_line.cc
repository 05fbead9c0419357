#include "bandrun/command_line.h"

#include <charconv>

namespace bandrun {
namespace {

using Arguments = std::span<const std::string>;

// A speed a million times another's is no speed a job of nine parts could use.
constexpr double kMostWeight = 1e6;

// A whole decimal number from `lowest` up; nothing for any other text.
std::optional<int> number(const std::string& text, int lowest) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc{} || stop != end || value < lowest) return std::nullopt;
  return value;
}

std::optional<CommandLine> readPart(Arguments options) {
  if (options.empty() || options.size() > 2) return std::nullopt;
  CommandLine line{.command = Command::part};
  const std::optional<int> part = number(options[0], 1);
  if (!part) return std::nullopt;
  line.part = *part;
  if (options.size() == 2) {
    if (options[1] != "--no-glue") return std::nullopt;
    line.glue = false;
  }
  return line;
}

std::optional<CommandLine> readGlue(Arguments options) {
  CommandLine line{.command = Command::glue};
  if (options.empty()) return line;
  if (options.size() != 2 || options[0] != "--timeout") return std::nullopt;
  line.timeoutSeconds = number(options[1], 0);
  if (!line.timeoutSeconds) return std::nullopt;
  return line;
}

std::optional<CommandLine> readLocal(Arguments options) {
  CommandLine line{.command = Command::local};
  if (options.empty()) return line;
  if (options.size() == 2 && options[0] == "-j") {
    line.jobs = number(options[1], 1);
  } else if (options.size() == 1 && options[0].starts_with("-j")) {
    line.jobs = number(options[0].substr(2), 1);
  } else {
    return std::nullopt;
  }
  if (!line.jobs) return std::nullopt;
  return line;
}

std::optional<CommandLine> readSlurm(Arguments options) {
  CommandLine line{.command = Command::slurm};
  if (!options.empty() && options[0] == "--wait") {
    line.wait = true;
    options = options.subspan(1);
  }
  if (options.empty()) return line;
  if (options[0] != "--") return std::nullopt;
  line.sbatchOptions.assign(options.begin() + 1, options.end());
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
    if (error != std::errc{} || !(weight > 0) || weight > kMostWeight) return std::nullopt;
    weights.push_back(weight);
    if (stop == end) return weights;
    if (*stop != ',') return std::nullopt;
    next = stop + 1;
  }
}

std::optional<CommandLine> readBalance(Arguments options) {
  CommandLine line{.command = Command::balance};
  if (options.empty()) return line;
  if (options.size() != 2 || options[0] != "--weights") return std::nullopt;
  std::optional<std::vector<double>> weights = weightList(options[1]);
  if (!weights) return std::nullopt;
  line.weights = std::move(*weights);
  return line;
}

}  // namespace

std::optional<CommandLine> readCommandLine(Arguments arguments) {
  if (arguments.empty()) return std::nullopt;
  const std::string& command = arguments[0];
  const Arguments options = arguments.subspan(1);
  if (command == "--help" && options.empty()) return CommandLine{.command = Command::help};
  if (command == "--version" && options.empty()) return CommandLine{.command = Command::version};
  if (command == "part") return readPart(options);
  if (command == "glue") return readGlue(options);
  if (command == "local") return readLocal(options);
  if (command == "slurm") return readSlurm(options);
  if (command == "balance") return readBalance(options);
  return std::nullopt;
}

}  // namespace bandrun
