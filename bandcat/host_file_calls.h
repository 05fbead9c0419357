#pragma once
// The few calls on open files that differ between the platforms; host_files.cc builds the band
// images, the canvas and their loops on them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "bandcat/host_files.h"
#include "common/replacement_file.h"

namespace bandcat::host {

// A band image opened for reading: a file, never a pipe or a device; false: not opened.
bool openFileForReading(const std::string& name, bandfarm::FileHandle& file);
void closeFile(bandfarm::FileHandle file);

// One read of at most `into.size()` bytes: how many came (0 at the end), nothing on an error.
std::optional<std::size_t> readSome(bandfarm::FileHandle file, std::span<std::byte> into);

// One write of at most `bytes.size()` bytes at `offset`: how many went, 0 on a failure.
std::size_t writeSomeAt(bandfarm::FileHandle file, std::int64_t offset,
                        std::span<const std::byte> bytes);

// Makes the file `offset` + `length` bytes long, the new bytes zero and their space allocated.
ReserveOutcome reserveZeroed(bandfarm::FileHandle file, std::int64_t offset, std::int64_t length);

}  // namespace bandcat::host
