/*
 * Splits a DOS name at its drive mark, lets the platform's dosDriveRoot resolve the letter and
 * hands the rest to the platform's hostPath.
 */
#include "common/dos_names.h"

namespace bandfarm {

bool namesDrive(std::string_view dosName) {
  return dosName.size() >= 2 && dosName[1] == kDriveMark;
}

std::optional<std::string> hostPathOfDosName(std::string_view dosName) {
  if (!namesDrive(dosName)) return hostPath(std::nullopt, dosName);
  std::optional<std::string> driveRoot = dosDriveRoot(dosName[0]);
  if (!driveRoot) return std::nullopt;
  return hostPath(driveRoot, dosName.substr(2));
}

}  // namespace bandfarm
