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
  std::string newest;  // the input of that time as the batch file names it; empty: the render's
                       // start in its record
  std::optional<std::string> unseenScene;  // the scene, when its drive does not exist here
};

// For part N of the job in the current directory, whose batch file says `steps`.
CurrencyLimit currencyLimit(Host& host, int part, const PartSteps& steps);

// Whether the file at `path` is there and older than the limit: an earlier run's.
bool isEarlierRun(Host& host, const std::string& path, const CurrencyLimit& limit);

enum class FlagState { missing, earlier, failed, succeeded };

struct FlagReading {
  FlagState state = FlagState::missing;
  std::string cause;  // failed: the render's failure as the flag gives it
};

FlagReading readFlag(Host& host, const std::string& path, const CurrencyLimit& limit);

// The text of a failed part's flag: FAILED, then the cause.
std::string failedFlagText(const std::string& cause);

// The cause that a flag's text gives after FAILED; nothing for a flag of success.
std::optional<std::string> failureOfFlag(std::string_view text);

// What a band rendered by bandrun was rendered from; a band of another fingerprint is not
// this job's, whatever the times say. A scene's #include files are not in it.
struct Fingerprint {
  std::string line;      // the render line, its words joined by one blank
  std::string scene;     // a hash of the scene file's content; empty when it cannot be read
  std::string renderer;  // the renderer's build: path, size, time
  bool operator==(const Fingerprint&) const = default;
};

Fingerprint fingerprintOf(Host& host, const PartSteps& steps);

// Why a part is not done; done: its band image covers exactly the part's rows at the
// picture's width (header and size, as bandcat reads it), is current, and, when bandrun
// rendered it, its record says rendered with the fingerprint of today's render line.
enum class NotDone {
  none,
  noBandName,      // the render line names no band image, or no rows
  noBand,          // no band image there
  otherRows,       // its header or size covers other rows or another width
  earlier,         // older than the limit
  renderUnended,   // its record says rendering or failed
  otherFingerprint,
};

struct PartDoneness {
  NotDone notDone = NotDone::none;
  std::int64_t bandTime = 0;  // done: the band image's time (Unix ms)
  CurrencyLimit limit{};      // earlier: what it is older than
  bool done() const { return notDone == NotDone::none; }
};

PartDoneness partDoneness(Host& host, int part, const PartSteps& steps);

// The scene's host path as the renderer finds it (mapped, case ignored, .pov added to a name
// without one); nothing when its drive does not exist here.
std::optional<std::string> scenePath(Host& host, const std::string& name);

}  // namespace bandrun
