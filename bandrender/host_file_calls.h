#pragma once
// The few file calls that differ between the platforms; host_files.cc builds the band image and
// its loops on them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "common/file_status.h"
#include "common/replacement_file.h"
#include "bandrender/host_files.h"

namespace bandrender::host {

// One write of at most `bytes.size()` bytes: how many went into `put`, or the sorted failure.
bandfarm::FileStatus writeSome(bandfarm::FileHandle file, std::span<const std::byte> bytes,
                               std::size_t& put);

NameKind kindOfName(const std::string& path);

// Removes the file only if it is one of ours: a directory or a special file of that name stays
// (Ok); the sorted failure when the file cannot go.
bandfarm::FileStatus removePlainFile(const std::string& path);

// HostFiles::replaceFile, from host_files.cc.
bandfarm::FileStatus replaceWithText(const std::string& path, const std::string& text);

// HostFiles::keepStoppedRecord; and the record kept written, by the end of a stopped run.
void keepStoppedRecord(const std::string& path, const std::string& textBeforeTime);
void writeStoppedRecord();

// The end of a run stopped from outside, once the renderer has been stopped: its unfinished
// files removed and the stopped record written. Safe in a POSIX signal handler.
void endStoppedRender();

}  // namespace bandrender::host
