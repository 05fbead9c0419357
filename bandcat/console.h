#pragma once
// Where the glue's messages go: standard output, nothing to standard error.

#include <string_view>

namespace bandcat {

class Console {
 public:
  virtual ~Console() = default;
  virtual void print(std::string_view text) = 0;
  // Sends what is held back; false when any text so far did not arrive.
  virtual bool flush() = 0;
};

// Through the C stream's own buffer (per line on a terminal, per block otherwise), so that
// the progress text of each row costs no write of its own.
class StandardOutput : public Console {
 public:
  void print(std::string_view text) override;
  bool flush() override;

 private:
  bool lost_ = false;
};

}  // namespace bandcat
