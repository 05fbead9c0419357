#pragma once
// Every text that the glue prints, byte for byte; all of them go to standard output.

#include <optional>
#include <string>
#include <string_view>

#include "bandcat/tga_header.h"

namespace bandcat::messages {

std::string banner();  // the title, the credit line and an empty line
std::string usage(const std::string& programPath);
std::string version();  // "bandcat <version>", alone on its line

std::string couldNotOpenFirst(const std::string& firstInputAsTyped);
std::string couldNotCreate(const std::string& outputName);
std::string creatingOutput(const std::string& outputName);
std::string resolution(int canvasWidth, int canvasHeight);
// Printed when any allocation failed, so it is a constant that needs no memory of its own.
inline constexpr std::string_view kCouldNotAllocate =
    "ERROR - couldn't allocate memory for buffer!\n";
std::string outOfDiskSpace(const std::string& outputName);
std::string couldNotOpen(const std::string& inputName);
std::string glueingFile(const std::string& inputName);
std::string widthExceeds(const std::string& inputName, int bandWidth, int canvasWidth);
std::string heightExceeds(const std::string& inputName, int bandHeight, int canvasHeight);
std::string startRow(int row);
std::string progress(int row);
std::string bandDone();

// Failures that end the run where the DOS program went on into a wrong or lost picture.
std::string notTrueColour(const std::string& inputName, HeaderCheck check);
std::string widthBelowOne(const std::string& inputName, int width);
std::string heightBelowOne(const std::string& inputName, int height);
std::string couldNotRead(const std::string& inputName);
std::string couldNotWrite(const std::string& outputName);
std::string consoleLost();

// The picture is written, but rows `first` to `last` came from no band image; `after` names
// the band whose rows end right before them.
std::string rowsFromNoBand(int first, int last, const std::optional<std::string>& after);

}  // namespace bandcat::messages
