// bandrun's arguments: which of its commands to carry out, and that command's options.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace bandrun {

enum class Command { help, version, part, glue, local, slurm, status, preview };

struct CommandLine {
  Command command = Command::help;
  int part = 0;                              // part: the part's number
  bool glue = true;                          // part: false with --no-glue
  std::optional<int> timeoutSeconds{};       // glue: nothing waits for ever
  std::optional<int> jobs{};                 // local: nothing runs every part at once
  bool wait = false;                         // slurm: follow the jobs to their end
  std::vector<std::string> sbatchOptions{};  // slurm: what follows "--"
  bool json = false;                         // status: one JSON document
  std::optional<std::string> previewName{};  // preview: nothing gives <scene>-preview.TGA
};

// `arguments` without the program's own name; nothing when they make no command.
std::optional<CommandLine> readCommandLine(std::span<const std::string> arguments);

}  // namespace bandrun
