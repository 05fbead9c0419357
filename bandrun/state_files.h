// bandrun's records under .bandrun/ (locks aside): read as state records, replaced whole, so
// that a reader on any computer of the job sees the old record or the new one, never half.
#pragma once

#include <optional>
#include <string>

#include "bandrun/host.h"
#include "common/state_record.h"

namespace bandrun {

// The record at `path`; nothing when there is none or it cannot be read.
std::optional<bandfarm::StateRecord> readRecord(Host& host, const std::string& path);

// Writes the record aside under a name of this computer and process, then renames it over
// `path`; makes .bandrun/ first. Nothing, or the reason.
std::optional<std::string> replaceRecord(Host& host, const std::string& path,
                                         const bandfarm::StateRecord& record);

// Makes .bandrun/ in the current directory unless it is there.
std::optional<std::string> makeStateDirectory(Host& host);

}  // namespace bandrun
