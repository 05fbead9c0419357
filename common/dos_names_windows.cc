// DOS drives on Windows: the drive letters are the system's own, and its names ignore case.
#include <windows.h>

#include <cctype>

#include "common/dos_names.h"

namespace bandfarm {
namespace {

constexpr char kHostSeparator = '\\';

}  // namespace

std::optional<std::string> dosDriveRoot(char driveLetter) {
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(driveLetter)));
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  // Asked of the drive's root itself: Wine's GetLogicalDrives misses a drive mapped after its
  // wineserver started, as a share mapped during a job would be.
  const wchar_t root[] = {static_cast<wchar_t>(letter), L':', L'\\', L'\0'};
  if (::GetDriveTypeW(root) == DRIVE_NO_ROOT_DIR) return std::nullopt;
  return std::string{letter, kDriveMark};
}

// "X:name" stays relative to drive X's current directory, as DOS itself reads it.
std::string hostPath(const std::optional<std::string>& driveRoot, std::string_view path) {
  std::string result = driveRoot.value_or("");
  for (const char character : path) {
    result += isDirectorySeparator(character) ? kHostSeparator : character;
  }
  return result;
}

std::string pathIgnoringCase(const std::string& path) { return path; }

}  // namespace bandfarm
