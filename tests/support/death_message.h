// The message of a death test as a regular expression (ECMAScript, found anywhere in what the
// dying run writes to standard error): GoogleTest's own expressions on Windows know no
// brackets, counts or alternatives, so the tests that run there too use this one.
#pragma once

#include <gmock/gmock.h>

#include <regex>
#include <string>

namespace test_support {

MATCHER_P(DeathMessageMatches, pattern, "contains regular expression \"" + std::string(pattern) + "\"") {
  return std::regex_search(arg, std::regex(pattern));
}

inline testing::Matcher<const std::string&> deathMessage(const std::string& pattern) {
  return DeathMessageMatches(pattern);
}

}  // namespace test_support
