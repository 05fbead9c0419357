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

std::optional<CommandLine> readStatus(Arguments options) {
  CommandLine line{.command = Command::status};
  if (options.empty()) return line;
  if (options.size() != 1 || options[0] != "--json") return std::nullopt;
  line.json = true;
  return line;
}

// A name that begins with "-" would be an option mistyped, not a picture anyone wants.
std::optional<CommandLine> readPreview(Arguments options) {
  CommandLine line{.command = Command::preview};
  if (options.empty()) return line;
  if (options.size() != 1 || options[0].empty() || options[0].starts_with('-')) return std::nullopt;
  line.previewName = options[0];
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
  if (command == "status") return readStatus(options);
  if (command == "preview") return readPreview(options);
  return std::nullopt;
}

}  // namespace bandrun
