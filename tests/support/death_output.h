// What a death test expects of the output: an ECMAScript regular expression searched for in it,
// the same on both platforms (GoogleTest built for Windows has only its simple expressions,
// without brackets or counts).
#pragma once

#include <gmock/gmock.h>

#include <regex>
#include <string>

namespace test_support {

MATCHER_P(ContainsPattern, pattern, "contains a match of " + std::string(pattern)) {
  return std::regex_search(arg, std::regex(std::string(pattern)));
}

}  // namespace test_support
