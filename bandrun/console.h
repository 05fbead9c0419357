// Where bandrun's own texts go: what it does to standard output, its failure to standard error.
#pragma once

#include <optional>
#include <string_view>

namespace bandrun {

class Console {
 public:
  virtual ~Console() = default;
  // One or more whole lines; they reach the screen before any program started after them.
  virtual void print(std::string_view text) = 0;
  virtual void printFailure(std::string_view text) = 0;
  // Whether any text did not arrive (a full disk, a closed pipe).
  virtual bool lost() const = 0;
  // The terminal's width in columns when the texts go to a terminal; nothing when they go to
  // a file, a pipe or a Slurm log.
  virtual std::optional<int> terminalWidth() = 0;
};

class StandardStreams : public Console {
 public:
  void print(std::string_view text) override;
  void printFailure(std::string_view text) override;
  bool lost() const override { return lost_; }
  std::optional<int> terminalWidth() override;  // console_posix.cc

 private:
  bool lost_ = false;
};

}  // namespace bandrun
