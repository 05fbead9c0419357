// bandrun's arguments: which of its commands to carry out, and that command's options.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bandrun/failure.h"

namespace bandrun {

enum class Command { help, version, part, glue, local, slurm, reset, balance, status, preview };

// What `bandrun slurm` is asked to do.
struct SlurmRequest {
  bool wait = false;                         // --wait: follow the jobs to their end
  bool follow = false;                       // --follow: follow the recorded jobs, submit none
  bool parsable = false;                     // --parsable: print the two job ids alone
  std::optional<int> atOnce{};               // -j N: at most N parts at once
  bool resume = false;                       // --resume: submit only the parts not done
  std::optional<int> retries{};              // --retries K: passed to each task
  std::vector<std::string> sbatchOptions{};  // what follows "--"
};

struct CommandLine {
  Command command = Command::help;
  int part = 0;                              // part: the part's number
  bool glue = true;                          // part: false with --no-glue
  std::optional<int> timeoutSeconds{};       // glue: nothing waits for ever
  std::optional<int> jobs{};                 // local: nothing runs every part at once
  bool resume = false;                       // local: render only the parts not done
  std::optional<int> retries{};              // part, local: tries after a failed render
  bool fromBands = false;                    // glue: every part done, no flags needed
  SlurmRequest slurm{};
  std::vector<double> weights{};        // balance: the parts' relative speeds
  bool json = false;                         // status: one JSON document
  std::optional<std::string> previewName{};  // preview: nothing gives <scene>-preview.TGA
};

// `arguments` without the program's own name; the failure (status 2) names the word that was
// not understood. No arguments at all fail with the usage.
Result<CommandLine> readCommandLine(std::span<const std::string> arguments);

}  // namespace bandrun
