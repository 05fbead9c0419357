#pragma once
// What a band render takes from where it runs, besides its arguments: the computer, the process,
// the clock and the environment variables that concern it.

#include <functional>
#include <optional>
#include <string>

namespace bandrender {

struct Surroundings {
  std::optional<std::string> progressPath;  // nothing: no progress file
  std::string computer;
  long long process = 0;
  std::function<long long()> nowMilliseconds;  // Unix time
  bool previewPossible = false;  // the renderer's preview can open its window
  std::string processIdentity{};  // empty: none to tell (process_identity.h)
};

Surroundings currentSurroundings();

namespace host {
std::string computerName();
long long processId();
std::string processIdentity();
bool previewPossible();
}  // namespace host

}  // namespace bandrender
