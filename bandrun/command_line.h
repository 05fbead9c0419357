// bandrun's arguments: which of its commands to carry out, and that command's options.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace bandrun {

enum class Command { help, version, part, glue, local, slurm, reset };

struct CommandLine {
  Command command = Command::help;
  int part = 0;                              // part: the part's number
  bool glue = true;                          // part: false with --no-glue
  std::optional<int> timeoutSeconds{};       // glue: nothing waits for ever
  std::optional<int> jobs{};                 // local: nothing runs every part at once
  bool wait = false;                         // slurm: follow the jobs to their end
  bool resume = false;                       // local, slurm: render only the parts not done
  int retries = 0;                           // part, local, slurm: tries after a failed render
  bool fromBands = false;                    // glue: every part done, no flags needed
  std::vector<std::string> sbatchOptions{};  // slurm: what follows "--"
};

// `arguments` without the program's own name; nothing when they make no command.
std::optional<CommandLine> readCommandLine(std::span<const std::string> arguments);

}  // namespace bandrun
