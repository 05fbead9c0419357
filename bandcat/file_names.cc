/*
 * Splits the arguments into an output name, left as typed, and one or more completed input names.
 */
#include "bandcat/file_names.h"

namespace bandcat {

std::string addDefaultExtension(const std::string& name) {
  // A dot in a directory part counts too: "./a" stays unchanged.
  if (name.find('.') != std::string::npos) return name;
  return name + kDefaultExtension;
}

std::optional<CommandLine> readCommandLine(std::span<const std::string> arguments) {
  if (arguments.size() < 2) return std::nullopt;
  CommandLine line;
  line.outputName = arguments[0];
  line.firstInputAsTyped = arguments[1];
  for (const std::string& input : arguments.subspan(1)) {
    std::string completed = addDefaultExtension(input);
    // Completion only appends, so a changed length proves it happened.
    const bool added = completed.size() != input.size();
    line.inputs.push_back({std::move(completed), added});
  }
  return line;
}

}  // namespace bandcat
