#include <fstream>
#include <sstream>
#include <vector>

#include "common/process_identity.h"

namespace bandfarm {
namespace {

// The fields of /proc/<pid>/stat after the program's name (which may hold blanks and
// parentheses): field 3 of proc(5), the state, is the first. Empty when there is no such file.
std::vector<std::string> statFieldsAfterName(long long process) {
  std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
  std::string line;
  std::vector<std::string> fields;
  if (!std::getline(stat, line)) return fields;
  const std::size_t name = line.rfind(')');
  if (name == std::string::npos) return fields;
  std::istringstream rest(line.substr(name + 1));
  for (std::string field; rest >> field;) fields.push_back(field);
  return fields;
}

// Field 22 of /proc/<pid>/stat: when the process started, in clock ticks since boot.
constexpr std::size_t kStartTimeAfterName = 22 - 3;

// A new one at each boot, so that a start time of an earlier boot never matches.
std::string bootId() {
  std::ifstream file("/proc/sys/kernel/random/boot_id");
  std::string id;
  std::getline(file, id);
  return id;
}

}  // namespace

std::optional<std::string> processStartIdentity(long long process) {
  if (process <= 0) return std::nullopt;
  const std::vector<std::string> fields = statFieldsAfterName(process);
  const std::string boot = bootId();
  if (fields.size() <= kStartTimeAfterName || boot.empty()) return std::nullopt;
  return boot + "/" + fields[kStartTimeAfterName];
}

}  // namespace bandfarm
