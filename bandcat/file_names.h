#pragma once
// The command line of a glue run: the output name and the band image names.

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace bandcat {

inline constexpr char kDefaultExtension[] = ".TGA";

// A name without a "." anywhere gets ".TGA"; any name with a dot is used as typed.
std::string addDefaultExtension(const std::string& name);

// A band image's name as the command line gives it.
struct InputName {
  std::string name;             // with the default extension where it had none
  bool extensionAdded = false;  // then a name that differs only in case will do
  bool operator==(const InputName&) const = default;
};

struct CommandLine {
  std::string outputName;         // as typed; completed only once the first band image is open
  std::string firstInputAsTyped;  // the open failure of the first band names it without extension
  std::vector<InputName> inputs;  // completed, in argument order
};

// The arguments after the program's own path; none when there is no input name.
std::optional<CommandLine> readCommandLine(std::span<const std::string> arguments);

}  // namespace bandcat
