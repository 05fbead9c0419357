/*
 * Builds finished message strings and prints nothing itself; the caller picks the stream. The
 * helpers in the unnamed namespace turn a fault or status into a bare phrase, without prefix or
 * line end, and the functions after them set that phrase between the prefix, the names involved
 * and the line end. So a phrase has to read well in the middle of a sentence, and rewording one
 * changes the messages of its callers. There is no state but the constant prefix.
 */
#include "bandrender/messages.h"

#include "common/version.h"

namespace bandrender::messages {
namespace {

// A std::string rather than a literal, so that + can join it to what follows. It is built at
// start-up, so no static initializer in another source file may call these functions.
const std::string kPrefix = "bandrender: ";

// Takes long long so that int fields and byte counts go through one conversion.
std::string number(long long value) { return std::to_string(value); }

// The switch has no default, so a compiler that checks enum switches can point out a new fault
// without a text.
std::string lineFaultText(LineFault fault) {
  switch (fault) {
    case LineFault::noRenderer:
      return "no renderer named";
    case LineFault::noOutput:
      return "no band image named (-o)";
    case LineFault::noStart:
      return "no start row (-s)";
    case LineFault::startNotNumber:
      return "the start row is not a number";
    case LineFault::noEnd:
      return "no end row (-e)";
    case LineFault::endNotNumber:
      return "the end row is not a number";
    case LineFault::endBelowStart:
      return "the end row is below the start row";
    case LineFault::noWidth:
      return "no width (-w)";
    case LineFault::widthNotNumber:
      return "the width is not a number from 1 to 65535";
    case LineFault::noHeight:
      return "no height (-h)";
    case LineFault::heightNotNumber:
      return "the height is not a number from 1 to 65535";
    case LineFault::rowsOutsidePicture:
      return "the rows lie outside the picture";
    case LineFault::blockSizeNotNumber:
      return "the block size is not a positive number";
    // Scene and band share the phrase; noDrive() is the fuller message, which names the drive and
    // its variable.
    case LineFault::noDriveForScene:
    case LineFault::noDriveForBand:
      return "no such drive";
  }
  // Reached only by a value outside the enumerators above; refused() would then print the prefix
  // with no reason after it.
  return "";
}

std::string startFaultText(bandfarm::StartFault fault) {
  switch (fault) {
    case bandfarm::StartFault::notFound:
      return "no such program";
    case bandfarm::StartFault::notExecutable:
      return "not a program that may be run";
    case bandfarm::StartFault::noResources:
      return "the system has no room for another process";
    case bandfarm::StartFault::argumentsTooLong:
      return "argument list too long";
    // Even none gets the general phrase, so couldNotStart() always has something to put after its
    // colon.
    case bandfarm::StartFault::other:
    case bandfarm::StartFault::none:
      break;
  }
  return "it could not be run";
}

// Each phrase follows a colon after the file's name, which is why most speak of the file as "it".
std::string fileStatusText(bandfarm::FileStatus status) {
  using bandfarm::FileStatus;
  switch (status) {
    case FileStatus::DirectoryMissing:
      return "its directory does not exist";
    case FileStatus::FileMissing:
      return "it does not exist";
    case FileStatus::SymbolicLink:
      return "it is a symbolic link";
    case FileStatus::AccessDenied:
      return "access denied";
    case FileStatus::WriteProtected:
      return "write-protected or busy";
    case FileStatus::NoFreeHandle:
      return "too many open files";
    // A transfer that came out short is told as a full disk, as the plain lack of space is.
    case FileStatus::NoSpace:
    case FileStatus::ShortTransfer:
      return "disk full";
    case FileStatus::NameTooLong:
      return "name too long";
    case FileStatus::DeviceIoError:
      return "device I/O error";
    case FileStatus::NoDevice:
      return "device unavailable";
    // Ok is no failure; it shares the general phrase only so that the switch covers it, and
    // callers should come here with a failed status.
    case FileStatus::Ok:
    case FileStatus::Other:
      break;
  }
  return "it could not be written";
}

// Completes "the picture ... has" in wrongPicture(), so each phrase must be a noun phrase. What
// check.value holds depends on the fault; width and height are the wanted size and matter only for
// a wrong size.
std::string pictureFaultText(const PictureCheck& check, int width, int height) {
  switch (check.fault) {
    case PictureFault::imageId:
      return "an image ID of " + number(check.value) + " bytes";
    case PictureFault::colourMap:
      return "colour map type " + number(check.value);
    case PictureFault::imageType:
      return "image type " + number(check.value) + ", not an uncompressed true-colour TGA (+FT)";
    case PictureFault::pixelDepth:
      return number(check.value) + " bits per pixel, not 24";
    case PictureFault::rowOrder:
      return "image descriptor " + number(check.value) + ", not 32 (rows top-down)";
    // Found size first, wanted size second: a check of 640 and 480 against 800 and 600 gives "640
    // x 480 pixels, not 800 x 600".
    case PictureFault::size:
      return number(check.value) + " x " + number(check.height) + " pixels, not " +
             number(width) + " x " + number(height);
    case PictureFault::none:
      break;
  }
  return "";
}

}  // namespace

std::string usage() {
  // Ends its own line, so help() gets its blank line from a single further line end.
  return "Usage: bandrender RENDERER [SWITCHES...] -w<width> -h<height> -i<scene> -o<band image> "
         "-s<start row> -e<end row>\n";
}

// Starts with usage() itself, so the two texts cannot drift apart.
std::string help() {
  return usage() +
         "\n"
         "Runs RENDERER (POV-Ray 3.7 or later) on the rows from the start row up to, not\n"
         "including, the end row (counted from 0), and writes them as the band image that\n"
         "bandcat glues: the picture's header with the y-origin at the start row, then only\n"
         "the band's rows. Names may be DOS names (a drive X: is the directory in DOS_DRIVE_X).\n"
         "Every other switch goes to the renderer as it stands; put +A on the command line for\n"
         "antialiased bands that match a render of the whole picture. With BANDRENDER_PROGRESS\n"
         "naming a file, the band's progress is written there, at most once a second.\n"
         "\n"
         "Exit status: 0 with the band image written, the renderer's status (or 1) when it\n"
         "failed, 2 for bad arguments.\n";
}

std::string version() { return std::string("bandrender ") + bandfarm::kVersion + "\n"; }

std::string outputLost() { return kPrefix + "could not write to standard output\n"; }

// With an empty argument the colon goes too: noWidth gives "bandrender: no width (-w)", while a
// start row fault with the argument "-sx" ends in "not a number: -sx".
std::string refused(const LineRefusal& refusal) {
  std::string text = kPrefix + lineFaultText(refusal.fault);
  if (!refusal.argument.empty()) text += ": " + refusal.argument;
  return text + "\n";
}

// The argument must still carry its two-character switch, which is cut off here; substr throws on
// anything shorter. From "-id:\a.pov" come the name "d:\a.pov", the drive d and the variable
// DOS_DRIVE_D. An argument of just the switch leaves an empty name, and the drive is shown as a
// question mark.
std::string noDrive(const LineRefusal& refusal) {
  const std::string name = refusal.argument.substr(2);
  const char drive = name.empty() ? '?' : name.front();
  std::string variable = "DOS_DRIVE_";
  // Only a to z are raised, by plain arithmetic and so whatever the locale; other characters stand
  // as they are. The message itself keeps the drive letter as the user typed it.
  variable += (drive >= 'a' && drive <= 'z') ? static_cast<char>(drive - 'a' + 'A') : drive;
  return kPrefix + "no drive " + drive + ": for " + name + " (" + variable +
         " names no directory)\n";
}

std::string previewOff() {
  return kPrefix + "no display (DISPLAY and WAYLAND_DISPLAY are unset): the preview is off\n";
}

std::string couldNotStart(const std::string& renderer, bandfarm::StartFault fault) {
  return kPrefix + "could not start the renderer " + renderer + ": " + startFaultText(fault) +
         "\n";
}

std::string endedWithStatus(const std::string& renderer, int status) {
  return kPrefix + "the renderer " + renderer + " ended with status " + number(status) +
         "; no band image\n";
}

// Kept apart from endedWithStatus() because a signal number is not an exit status: 9 means
// something different in each.
std::string endedBySignal(const std::string& renderer, int signalNumber) {
  return kPrefix + "the renderer " + renderer + " was ended by signal " + number(signalNumber) +
         "; no band image\n";
}

std::string noPicture(const std::string& renderer) {
  return kPrefix + "the renderer " + renderer + " left no picture; no band image\n";
}

// The wanted width and height are passed in, since the check holds only what was found.
std::string wrongPicture(const std::string& renderer, const PictureCheck& check, int width,
                         int height) {
  return kPrefix + "the picture of the renderer " + renderer + " has " +
         pictureFaultText(check, width, height) + "; no band image\n";
}

// Both counts are long long because a picture of 65535 x 65535 pixels needs 12884508693 bytes with
// its header, too many for 32 bits.
std::string pictureCutShort(const std::string& renderer, long long bytes, long long needed) {
  return kPrefix + "the picture of the renderer " + renderer + " is cut short (" + number(bytes) +
         " of " + number(needed) + " bytes); no band image\n";
}

std::string couldNotReadPicture(const std::string& renderer) {
  return kPrefix + "could not read the picture of the renderer " + renderer + "; no band image\n";
}

std::string couldNotWriteBand(const std::string& bandName, bandfarm::FileStatus status) {
  return kPrefix + "could not write the band image " + bandName + ": " + fileStatusText(status) +
         "\n";
}

// Every kind but a directory or a FIFO gets the last phrase, even plainFile and none, so the
// caller must have sorted those out before.
std::string notAFile(const std::string& bandName, NameKind kind) {
  const char* what = kind == NameKind::directory ? "a directory"
                     : kind == NameKind::fifo    ? "a FIFO"
                                                 : "a special file, not a plain file";
  return kPrefix + "the band image " + bandName + " is " + what + "; nothing rendered\n";
}

std::string olderBandStays(const std::string& bandName, bandfarm::FileStatus status) {
  return kPrefix + "the older band image " + bandName + " is still there: " +
         fileStatusText(status) + "\n";
}

std::string couldNotWriteProgress(const std::string& path, bandfarm::FileStatus status) {
  return kPrefix + "could not write the progress file " + path + ": " + fileStatusText(status) +
         "\n";
}

}  // namespace bandrender::messages
