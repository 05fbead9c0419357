#include "bandrun/command_line.h"

#include <charconv>

namespace bandrun {
namespace {

using Arguments = std::span<const std::string>;

// A whole decimal number from `lowest` up; nothing for any other text.
std::optional<int> number(const std::string& text, int lowest) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc{} || stop != end || value < lowest) return std::nullopt;
  return value;
}

// The options that part, local and slurm share: --resume (not for part) and --retries K.
// Takes the option at the front of `options`; false when it is none of them.
bool takeRenderOption(Arguments& options, CommandLine& line, bool resumable) {
  if (resumable && options[0] == "--resume" && !line.resume) {
    line.resume = true;
    options = options.subspan(1);
    return true;
  }
  if (options[0] != "--retries" || options.size() < 2) return false;
  const std::optional<int> retries = number(options[1], 0);
  if (!retries) return false;
  line.retries = *retries;
  options = options.subspan(2);
  return true;
}

std::optional<CommandLine> readPart(Arguments options) {
  if (options.empty()) return std::nullopt;
  CommandLine line{.command = Command::part};
  const std::optional<int> part = number(options[0], 1);
  if (!part) return std::nullopt;
  line.part = *part;
  for (options = options.subspan(1); !options.empty();) {
    if (options[0] == "--no-glue" && line.glue) {
      line.glue = false;
      options = options.subspan(1);
    } else if (!takeRenderOption(options, line, false)) {
      return std::nullopt;
    }
  }
  return line;
}

std::optional<CommandLine> readGlue(Arguments options) {
  CommandLine line{.command = Command::glue};
  while (!options.empty()) {
    if (options[0] == "--from-bands" && !line.fromBands) {
      line.fromBands = true;
      options = options.subspan(1);
      continue;
    }
    if (options.size() < 2 || options[0] != "--timeout" || line.timeoutSeconds) return std::nullopt;
    line.timeoutSeconds = number(options[1], 0);
    if (!line.timeoutSeconds) return std::nullopt;
    options = options.subspan(2);
  }
  return line;
}

std::optional<CommandLine> readLocal(Arguments options) {
  CommandLine line{.command = Command::local};
  while (!options.empty()) {
    if (takeRenderOption(options, line, true)) continue;
    if (line.jobs || !options[0].starts_with("-j")) return std::nullopt;
    const bool apart = options[0] == "-j" && options.size() > 1;
    line.jobs = number(apart ? options[1] : options[0].substr(2), 1);
    if (!line.jobs) return std::nullopt;
    options = options.subspan(apart ? 2 : 1);
  }
  return line;
}

std::optional<CommandLine> readSlurm(Arguments options) {
  CommandLine line{.command = Command::slurm};
  while (!options.empty() && options[0] != "--") {
    if (options[0] == "--wait" && !line.wait) {
      line.wait = true;
      options = options.subspan(1);
    } else if (!takeRenderOption(options, line, true)) {
      return std::nullopt;
    }
  }
  if (options.empty()) return line;
  line.sbatchOptions.assign(options.begin() + 1, options.end());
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
  if (command == "reset" && options.empty()) return CommandLine{.command = Command::reset};
  return std::nullopt;
}

}  // namespace bandrun
