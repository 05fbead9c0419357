// How the run was started: its arguments and environment variables, as the bytes that the DOS
// program saw (on Windows turned from UTF-16 into the console's code page 437).
#pragma once

#include <string>
#include <vector>

namespace bandjobs {

class ProgramArguments {
 public:
  ProgramArguments(int argc, char** argv);

  // Argument 0 is the program, as in main's argv.
  int count() const { return static_cast<int>(pointers_.size()); }
  const char* const* values() const { return pointers_.data(); }

 private:
  void keep(std::vector<std::string> texts);

  std::vector<std::string> texts_;
  std::vector<const char*> pointers_;
};

// The value of the environment variable of exactly that name; empty when there is none.
std::string environmentValue(const char* name);

}  // namespace bandjobs
