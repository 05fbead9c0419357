// How the run was started: its arguments and environment variables, as the bytes that the DOS
// program saw (on Windows turned from UTF-16 into the console's code page 437).
#pragma once

#include <string>
#include <vector>

namespace bandfarm {

class ProgramArguments {
 public:
  ProgramArguments(int argc, char** argv);

  // Argument 0 is the program, as in main's argv.
  int count() const { return static_cast<int>(pointers_.size()); }
  const char* const* values() const { return pointers_.data(); }
  const std::vector<std::string>& texts() const { return texts_; }

 private:
  void keep(std::vector<std::string> texts);

  std::vector<std::string> texts_;
  std::vector<const char*> pointers_;
};

// main's argv as the DOS program saw it, for a program that must not allocate before its run
// starts: on POSIX argv itself; on Windows the arguments turned into code page 437 once, kept
// for the life of the program (argc does not change).
char** dosArgumentVector(int argc, char** argv);

// The value of the environment variable of exactly that name; empty when there is none.
std::string environmentValue(const char* name);

}  // namespace bandfarm
