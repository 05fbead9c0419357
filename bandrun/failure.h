// A run's failure as a value: the message that names what failed and why, and the exit status
// that the run ends with. Printed in one place, by the run.
#pragma once

#include <optional>
#include <string>
#include <variant>

namespace bandrun {

inline constexpr int kExitComplete = 0;
inline constexpr int kExitFailed = 1;  // bandrun's own failures: a refused file, a timeout
inline constexpr int kExitUsage = 2;   // bad arguments: nothing was started

struct Failure {
  int status = kExitFailed;
  std::string message;
};

// Nothing: success.
using Outcome = std::optional<Failure>;

// A value, or the failure that stood in its way.
template <typename Value>
using Result = std::variant<Value, Failure>;

template <typename Value>
const Failure* failureOf(const Result<Value>& result) {
  return std::get_if<Failure>(&result);
}

}  // namespace bandrun
