// DOS drives on POSIX: drive X is the directory named by the environment variable DOS_DRIVE_X.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>

#include "common/dos_names.h"

namespace bandfarm {
namespace {

constexpr std::string_view kDriveVariablePrefix = "DOS_DRIVE_";
constexpr char kHostSeparator = '/';

// stat follows links, so a drive variable may name a symbolic link to a directory.
bool isDirectory(const char* path) {
  struct stat status {};
  return ::stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

// lstat does not follow links, so a link whose target is gone still counts as existing and keeps
// its name.
bool exists(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

}  // namespace

std::optional<std::string> dosDriveRoot(char driveLetter) {
  // toupper is undefined for negative values, which a plain char above 127 can be, hence the cast.
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(driveLetter)));
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  const std::string variable = std::string(kDriveVariablePrefix) + letter;
  const char* root = std::getenv(variable.c_str());
  // A variable that is empty or names no directory counts as no drive.
  if (root == nullptr || !isDirectory(root)) return std::nullopt;
  return std::string(root);
}

std::string hostPath(const std::optional<std::string>& driveRoot, std::string_view path) {
  std::string result;
  if (driveRoot) {
    result = *driveRoot;
    // With the root "/dos/c", both "a\b" and "\a\b" give "/dos/c/a/b"; an empty path gives
    // "/dos/c/".
    if (path.empty() || !isDirectorySeparator(path.front())) result += kHostSeparator;
  }
  for (const char character : path) {
    result += isDirectorySeparator(character) ? kHostSeparator : character;
  }
  return result;
}

std::string pathIgnoringCase(const std::string& path) {
  if (exists(path)) return path;
  const std::size_t lastSeparator = path.rfind(kHostSeparator);
  // The directory keeps its separator, so "/NAME" searches "/" and the entry found can be appended
  // directly.
  const std::string directory =
      lastSeparator == std::string::npos ? "." : path.substr(0, lastSeparator + 1);
  const std::string name = lastSeparator == std::string::npos ? path : path.substr(lastSeparator + 1);
  DIR* entries = ::opendir(directory.c_str());
  if (entries == nullptr) return path;
  std::string found = path;
  while (const dirent* entry = ::readdir(entries)) {
    // When several entries differ only in case, the first that readdir returns wins, and that
    // order is not fixed.
    if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
      found = lastSeparator == std::string::npos ? entry->d_name : directory + entry->d_name;
      break;
    }
  }
  ::closedir(entries);
  return found;
}

}  // namespace bandfarm
