#pragma once
// Every text that bandrender prints, byte for byte. Failures go to standard error, each one
// line that begins with the program's name; --help and --version go to standard output.

#include <string>

#include "bandrender/host_files.h"
#include "bandrender/picture_header.h"
#include "bandrender/render_line.h"
#include "common/file_status.h"
#include "common/process.h"

namespace bandrender::messages {

std::string usage();
std::string help();
std::string version();
std::string outputLost();

std::string refused(const LineRefusal& refusal);  // bad arguments; usage() follows
std::string noDrive(const LineRefusal& refusal);  // a DOS drive that does not exist here

std::string previewOff();
std::string couldNotStart(const std::string& renderer, bandfarm::StartFault fault);
std::string endedWithStatus(const std::string& renderer, int status);
std::string endedBySignal(const std::string& renderer, int signalNumber);
std::string noPicture(const std::string& renderer);
std::string wrongPicture(const std::string& renderer, const PictureCheck& check, int width,
                         int height);
std::string pictureCutShort(const std::string& renderer, long long bytes, long long needed);
std::string couldNotReadPicture(const std::string& renderer);
std::string couldNotWriteBand(const std::string& bandName, bandfarm::FileStatus status);
std::string notAFile(const std::string& bandName, NameKind kind);
std::string olderBandStays(const std::string& bandName, bandfarm::FileStatus status);
std::string couldNotWriteProgress(const std::string& path, bandfarm::FileStatus status);

}  // namespace bandrender::messages
