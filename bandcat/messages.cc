/*
 * Builds the glue's console texts as strings and leaves the printing to the caller. Some texts are
 * whole lines, others are pieces of one: glueingFile stops at a tab, startRow adds the first row
 * number, progress writes over that number in place, and bandDone ends the line. Failure texts
 * start with kError, and notTrueColour puts a HeaderCheck into words.
 */
#include "bandcat/messages.h"

#include "common/version.h"

namespace bandcat::messages {
namespace {

// kCouldNotAllocate in messages.h spells this prefix out for itself, since it may not build a
// string; a change here has to be made there too.
const std::string kError = "ERROR - ";

std::string number(int value) { return std::to_string(value); }

// "%3d": right-aligned in at least three columns.
std::string threeColumns(int value) {
  std::string text = number(value);
  // The test guards the subtraction, which is unsigned and would wrap for a longer number: 7
  // becomes "  7", 1234 stays as it is.
  if (text.size() < 3) text.insert(0, 3 - text.size(), ' ');
  return text;
}

// The meaning of check.value depends on the fault: 10 is "10 of 18 bytes" for cutShort but an ID
// length for imageId. HeaderFault::none gives an empty text, so notTrueColour needs a real fault
// to name a reason.
std::string headerFaultText(HeaderCheck check) {
  switch (check.fault) {
    case HeaderFault::cutShort:
      return "header cut short (" + number(check.value) + " of " + number(kHeaderSize) + " bytes)";
    case HeaderFault::imageId:
      return "image ID of " + number(check.value) + " bytes";
    case HeaderFault::colorMap:
      return "colour map type " + number(check.value);
    case HeaderFault::imageType:
      return "image type " + number(check.value);
    case HeaderFault::pixelDepth:
      return number(check.value) + " bits per pixel";
    case HeaderFault::none:
      break;
  }
  return "";
}

}  // namespace

std::string banner() {
  return "\n\nTARGA-24 Image File Concatenation Utility\n"
         "Bandfarm band glue, 2026\n"
         "\n";
}

std::string usage(const std::string& programPath) {
  return "Usage: " + programPath + " OutFile[.TGA] InFile[.TGA] [InFile[.TGA]] ... \n\n";
}

std::string version() { return std::string("bandcat ") + bandfarm::kVersion + "\n"; }

// Takes the name before any extension is added, hence the literal "[.TGA]" behind it; couldNotOpen
// prints its name unchanged.
std::string couldNotOpenFirst(const std::string& firstInputAsTyped) {
  return kError + "Couldn't open file " + firstInputAsTyped + "[.TGA]\n";
}

std::string couldNotCreate(const std::string& outputName) {
  return kError + "Couldn't create file " + outputName + "\n";
}

std::string creatingOutput(const std::string& outputName) {
  return "Creating Output file = " + outputName + "\n\n";
}

std::string resolution(int canvasWidth, int canvasHeight) {
  return "Image  X  resolution = " + number(canvasWidth) + "\n" +
         "Image  Y  resolution = " + number(canvasHeight) + "\n\n";
}

std::string outOfDiskSpace(const std::string& outputName) {
  return kError + "Couldn't create file " + outputName + " - out of disk space?\n";
}

std::string couldNotOpen(const std::string& inputName) {
  return kError + "Couldn't open file " + inputName + "\n";
}

std::string glueingFile(const std::string& inputName) {
  return "Glueing File:  " + inputName + "\t";
}

// Both sizes are plain ints, so swapped arguments would compile and merely report the limit as the
// band's width.
std::string widthExceeds(const std::string& inputName, int bandWidth, int canvasWidth) {
  return kError + "X res. of " + inputName + " (" + number(bandWidth) + ") exceeds maximum (" +
         number(canvasWidth) + ")!\n";
}

std::string heightExceeds(const std::string& inputName, int bandHeight, int canvasHeight) {
  return kError + "Y res. of " + inputName + " (" + number(bandHeight) + ") exceeds maximum (" +
         number(canvasHeight) + ")!\n";
}

std::string startRow(int row) { return "to line:   " + number(row); }

// Steps back three columns and fills them again: startRow(0) ends in "  0", and progress(5) puts "
// 5" over it. The padding wipes out digits left by a longer number.
std::string progress(int row) { return "\b\b\b" + threeColumns(row); }

std::string bandDone() { return "\n"; }

std::string notTrueColour(const std::string& inputName, HeaderCheck check) {
  return kError + inputName + " is not an uncompressed 24-bit TGA image: " +
         headerFaultText(check) + "\n";
}

std::string widthBelowOne(const std::string& inputName, int width) {
  return kError + "X res. of " + inputName + " (" + number(width) + ") is below minimum (1)!\n";
}

std::string heightBelowOne(const std::string& inputName, int height) {
  return kError + "Y res. of " + inputName + " (" + number(height) + ") is below minimum (1)!\n";
}

std::string couldNotRead(const std::string& inputName) {
  return kError + "Couldn't read file " + inputName + "\n";
}

// Printed for the record: the console that it goes to is the one that failed.
std::string consoleLost() { return kError + "Couldn't write the messages to standard output\n"; }

std::string couldNotWrite(const std::string& outputName) {
  return kError + "Couldn't write file " + outputName + "\n";
}

std::string rowsFromNoBand(int first, int last, const std::optional<std::string>& after) {
  std::string text = "WARNING - rows " + number(first) + " to " + number(last) +
                     " came from no band image";
  // Without a band that ends at the gap, the parenthesis is left out.
  if (after) text += " (after " + *after + ")";
  return text + "\n";
}

}  // namespace bandcat::messages
