// A ConsoleOutput without a display: counts the bells and keeps what a redirected standard
// output receives, so tests can look at the grid and at the bytes.
#pragma once

#include <string>
#include <string_view>

#include "bandjobs/screen.h"

namespace bandjobs::testing {

class RecordingConsoleOutput : public ConsoleOutput {
 public:
  void refresh(const Console&) override {}
  void bell() override { ++bells; }
  void writeStandardOutput(std::string_view bytes) override { standardOutput += bytes; }

  int bells = 0;
  std::string standardOutput;
};

// A row's 80 cells for a text that starts in column 1.
inline std::string screenRow(std::string text) {
  text.resize(kScreenColumns, ' ');
  return text;
}

}  // namespace bandjobs::testing
