// The fixtures of the text file tests: a scratch directory as the current directory, and the
// failures of a run reported on standard error, where a death test reads them.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <iostream>
#include <string>
#include <string_view>

#include "bandjobs/run_end.h"
#include "bandjobs/text_output.h"
#include "support/scratch_directory.h"

namespace bandjobs {

class TextOutput : public testing::Test {
 protected:
  void TearDown() override { closeOutput(); }
  test_support::ScratchDirectory scratch_;
};

// Text of `size` bytes in lines of varying length, each ending in CR LF where it fits.
inline std::string sampleText(std::size_t size) {
  std::string text;
  for (std::size_t line = 1; text.size() < size; ++line) {
    text += std::string(line * 7 % 90, static_cast<char>('a' + line % 26)) + "\r\n";
  }
  text.resize(size);
  return text;
}

// Failures end the run: each case runs in a child process whose failure report goes to
// standard error, where the death test reads it.
class TextOutputFailure : public TextOutput {
 protected:
  static void reportToStandardError() {
    setReportChannel({.writeStandardOutput = [](std::string_view bytes) { std::cerr << bytes; },
                      .waitForKeyPress = nullptr});
  }
  static std::string report(const std::string& message) {
    return "^\r\n" + message + " in module BANDJOBS at address [0-9A-F]{4}:[0-9A-F]{4}\r\n$";
  }
};

}  // namespace bandjobs
