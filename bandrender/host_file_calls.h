#pragma once
// The few calls on open files that differ between the platforms; host_files.cc builds the
// picture, the band image and their loops on them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "common/file_status.h"
#include "common/replacement_file.h"

namespace bandrender::host {

// A plain file on a disk, opened for reading, and its size; false: none, or no plain file.
bool openPlainFile(const std::string& path, bandfarm::FileHandle& file, std::int64_t& size);
void closeFile(bandfarm::FileHandle file);

// One read of at most `into.size()` bytes at `offset`: how many came, 0 at the end or on an
// error.
std::size_t readSomeAt(bandfarm::FileHandle file, std::int64_t offset, std::span<std::byte> into);

// One write of at most `bytes.size()` bytes: how many went into `put`, or the sorted failure.
bandfarm::FileStatus writeSome(bandfarm::FileHandle file, std::span<const std::byte> bytes,
                               std::size_t& put);

// Removes the file only if it is one of ours: a directory or a special file of that name stays.
void removePlainFile(const std::string& path);

}  // namespace bandrender::host
