#pragma once
// A run's failure as a value: the one-line message and the exit status that go with it.

#include <optional>
#include <string>

namespace bandrender {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

struct FailureReport {
  std::string message;
  int status = kExitFailed;
};

using Failure = std::optional<FailureReport>;

}  // namespace bandrender
