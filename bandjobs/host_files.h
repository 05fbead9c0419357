// The host file system under BANDJOBS's text files: the writes into a file that is built aside
// (common/replacement_file.h makes, names and removes it; DOS names become host paths in
// common/dos_names.h). A refusal comes back as a FileStatus, sorted from the platform's reason
// right after the call; the caller decides what it means for the run.
#pragma once

#include <string_view>

#include "common/file_status.h"
#include "common/replacement_file.h"

namespace bandjobs {

using bandfarm::FileStatus;

// Writes every byte at the current position; ShortTransfer or NoSpace when the medium
// takes fewer.
FileStatus writeBytes(bandfarm::FileHandle handle, std::string_view bytes);

}  // namespace bandjobs
