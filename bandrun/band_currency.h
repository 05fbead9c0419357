// Whether a part's flag file and band image belong to this run of the job, and what a flag
// says: the one rule that part, local, glue, reset and status share.
//
// A file is an earlier run's when it is older than the part's batch file, than the scene file
// its render line names (found as the renderer finds it), or, for a part that bandrun
// rendered, than that render's start in its record. An earlier run's flag counts as missing.
// A flag whose first word is FAILED says the part's render failed, and why; any other text
// (DOS's "Done.", a user's words) says it succeeded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bandrun/batch_files.h"
#include "bandrun/host.h"

namespace bandrun {

// What a part's flag and band must not be older than.
struct CurrencyLimit {
  std::int64_t notBefore = 0;  // Unix ms; 0: nothing to compare with
  std::string newest;          // the input of that time, as messages name it: "chess.pov"
  std::optional<std::string> unseenScene;  // the scene, when its drive does not exist here
};

// For part N of the job in the current directory, whose batch file says `steps`.
CurrencyLimit currencyLimit(Host& host, int part, const PartSteps& steps);

// Why the file at `path` is an earlier run's ("older than chess.pov"); nothing when it is
// current or not there.
std::optional<std::string> earlierRunReason(Host& host, const std::string& path,
                                            const CurrencyLimit& limit);

enum class FlagState { missing, earlier, failed, succeeded };

struct FlagReading {
  FlagState state = FlagState::missing;
  std::string detail;  // earlier: why; failed: the render's failure as the flag gives it
};

FlagReading readFlag(Host& host, const std::string& path, const CurrencyLimit& limit);

// The text of a failed part's flag: FAILED, then the cause.
std::string failedFlagText(const std::string& cause);

// The cause that a flag's text gives after FAILED; nothing for a flag of success.
std::optional<std::string> failureOfFlag(std::string_view text);

// The scene's name as the render line gives it (the -i/+I switch); nothing without one.
std::optional<std::string> sceneName(const PartSteps& steps);

// The scene's host path as the renderer finds it (mapped, case ignored, .pov added to a name
// without one); nothing when its drive does not exist here.
std::optional<std::string> scenePath(Host& host, const std::string& name);

}  // namespace bandrun
