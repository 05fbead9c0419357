/*
 * Reads and replaces state records through the Host; a new record is completed in a file of its
 * own before it takes the old one's place.
 */
#include "bandrun/state_files.h"

#include "bandrun/job_state.h"

namespace bandrun {

std::optional<bandfarm::StateRecord> readRecord(Host& host, const std::string& path) {
  if (!host.exists(path)) return std::nullopt;
  Result<std::string> text = host.readFile(path);
  if (failureOf(text) != nullptr) return std::nullopt;
  return bandfarm::readStateRecord(std::get<std::string>(text));
}

std::optional<std::string> makeStateDirectory(Host& host) {
  return host.makeDirectory(kStateDirectory);
}

std::optional<std::string> replaceRecord(Host& host, const std::string& path,
                                         const bandfarm::StateRecord& record) {
  if (auto fault = makeStateDirectory(host)) return fault;
  // Computer name and process id keep two writers apart; process 4120 on node7 writes
  // `path`.node7.4120.new, beside the target.
  const std::string aside =
      path + "." + host.computerName() + "." + std::to_string(host.processId()) + ".new";
  if (auto fault = host.writeFile(aside, bandfarm::stateRecordText(record))) return fault;
  // If the rename fails, the unused file is removed and the rename's reason returned.
  if (auto fault = host.renameFile(aside, path)) {
    host.removeFile(aside);
    return fault;
  }
  return std::nullopt;
}

}  // namespace bandrun
