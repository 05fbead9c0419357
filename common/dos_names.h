// DOS file names on the host: drive letters, both separators, and the case that DOS ignores.
// bandjobs writes its batch files by these rules and the programs that carry a job out read the
// names in those files by the same rules, so a job means the same files on every computer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bandfarm {

// Both "\" and "/" separate directories in a DOS name.
constexpr std::string_view kDirectorySeparators = "\\/";
constexpr bool isDirectorySeparator(char character) {
  return kDirectorySeparators.find(character) != std::string_view::npos;
}

constexpr char kDriveMark = ':';

// The host directory that stands for DOS drive `driveLetter` (either case): its root and its
// current directory. Nothing when the drive does not exist.
std::optional<std::string> dosDriveRoot(char driveLetter);

// The host path of a DOS path without its drive: below driveRoot when a drive was named (a
// path that does not begin at the root starts at the drive's current directory, its root),
// else as it stands; each separator becomes the host's own.
std::string hostPath(const std::optional<std::string>& driveRoot, std::string_view path);

// Whether a DOS name begins with a drive ("c:..."), and the name without it.
bool namesDrive(std::string_view dosName);

// The host path of a whole DOS name, drive included; nothing when it names a drive that does
// not exist.
std::optional<std::string> hostPathOfDosName(std::string_view dosName);

// The host path of a file that DOS would find under `path`: the path itself when something
// exists under it, else the entry of its directory whose name differs only in the case of
// ASCII letters (bandjobs lowers every name, POV-Ray and users may write capitals), else the
// path unchanged. Only the last component is looked up.
std::string pathIgnoringCase(const std::string& path);

}  // namespace bandfarm
