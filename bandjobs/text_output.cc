/*
 * Text goes one way here: the write operations hand it to putBytes, which fills the buffer of
 * outputFile1; transferToDisk empties that buffer into the file built aside, and closeOutput sends
 * the rest and commits. The one shared state is outputFile1, whose file pointer says whether
 * output is open, so openOutput must come before a write and closeOutput before the next
 * openOutput. The exported operations take their call site and pass it down, so that a failure
 * deep in a helper is reported against the caller. Refused file statuses become run error codes
 * through one function per stage: opening, transfer and closing.
 */
#include "bandjobs/text_output.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "bandjobs/call_site.h"
#include "bandjobs/host_files.h"
#include "bandjobs/run_end.h"
#include "bandjobs/text_functions.h"
#include "common/dos_names.h"
#include "common/replacement_file.h"

namespace bandjobs {
namespace {

constexpr std::size_t kWriteBufferSize = 512;
constexpr std::string_view kLineEnd = "\r\n";
constexpr char kTemplateDigit = '#';
constexpr char kOverflowMark = '%';
// Looked for in the whole path, directories included. The colon can be in the set because
// completedPath cuts a leading drive off first; a colon further on is refused.
constexpr std::string_view kForbiddenNameCharacters = "\"+,:;<=>[]|";
constexpr std::string_view kWildcards = "*?";
constexpr unsigned char kFirstPrintable = 32;

using bandfarm::ReplacementFile;

// The file is built aside and takes its name only at the closing, whole: the name holds the
// older file, untouched, until then, whatever ends the run.
struct OutputFile {
  // Null means that no output file is open; the operations test nothing else.
  std::unique_ptr<ReplacementFile> file;
  std::array<char, kWriteBufferSize> buffer{};
  // How many bytes at the front of the buffer still wait, 0 to 512; what lies behind them is
  // stale.
  std::size_t buffered = 0;
};

OutputFile outputFile1;
// Read once at each opening, so a change leaves a file that is already open as it is.
bandfarm::AsideMode asideMode = bandfarm::AsideMode::unnamedWherePossible;

// Does not return, and the callers rely on it: they go on without a check, as if the tested
// condition held.
[[noreturn]] void fail(RunErrorCode code, const void* callSite) { failRun({code}, callSite); }

// A failed transfer or closing gives the file up before the report, so that the run's file
// action finds nothing left to write; what was built aside goes with it, the older file stays.
[[noreturn]] void abandonOutput(RunErrorCode code, const void* callSite) {
  outputFile1.file.reset();
  fail(code, callSite);
}

// Opening: a directory without room for a new entry counts as "Too many files".
RunErrorCode openRefusal(FileStatus status) {
  switch (status) {
    case FileStatus::DirectoryMissing:
      return RunErrorCode::PathNotFound;
    case FileStatus::FileMissing:
      return RunErrorCode::FileNotFound;
    case FileStatus::SymbolicLink:
    case FileStatus::AccessDenied:
      return RunErrorCode::PathFileAccessError;
    case FileStatus::WriteProtected:
      return RunErrorCode::PermissionDenied;
    case FileStatus::NameTooLong:
      return RunErrorCode::BadFileName;
    case FileStatus::DeviceIoError:
      return RunErrorCode::DeviceIoError;
    case FileStatus::NoDevice:
      return RunErrorCode::DeviceUnavailable;
    default:
      return RunErrorCode::TooManyFiles;
  }
}

// A short transfer counts as a full disk. A status without a case gives PathFileAccessError here,
// not TooManyFiles as at the opening.
RunErrorCode transferRefusal(FileStatus status) {
  switch (status) {
    case FileStatus::NoSpace:
    case FileStatus::ShortTransfer:
      return RunErrorCode::DiskFull;
    case FileStatus::WriteProtected:
      return RunErrorCode::PermissionDenied;
    case FileStatus::DeviceIoError:
      return RunErrorCode::DeviceIoError;
    case FileStatus::NoDevice:
      return RunErrorCode::DeviceUnavailable;
    default:
      return RunErrorCode::PathFileAccessError;
  }
}

// Wildcards are refused only in the last part of the path: with the last separator at position 3
// the search starts at 4. An empty path passes, so completedPath tests for an empty name itself.
bool isAcceptablePath(std::string_view path) {
  std::size_t fileNameStart = 0;
  for (std::size_t position = 0; position < path.size(); ++position) {
    const char character = path[position];
    // Without the cast, a character above 127 would be negative where char is signed, and would be
    // refused as a control character.
    if (static_cast<unsigned char>(character) < kFirstPrintable ||
        kForbiddenNameCharacters.find(character) != std::string_view::npos) {
      return false;
    }
    if (bandfarm::isDirectorySeparator(character)) fileNameStart = position + 1;
  }
  return path.substr(fileNameStart).find_first_of(kWildcards) == std::string_view::npos;
}

// The checked host path of a DOS file name.
std::string completedPath(std::string_view fileName, const void* callSite) {
  if (fileName.empty()) fail(RunErrorCode::BadFileNameOrNumber, callSite);
  // Only the character check works on the name without its drive ("c:out.bat" gives "out.bat");
  // the host path is made from the full name, which still needs the drive.
  const std::string_view path = bandfarm::namesDrive(fileName) ? fileName.substr(2) : fileName;
  std::optional<std::string> host = bandfarm::hostPathOfDosName(fileName);
  // Tested before the characters, so a name that fails both ways is reported as DeviceUnavailable.
  if (!host) fail(RunErrorCode::DeviceUnavailable, callSite);
  if (!isAcceptablePath(path)) fail(RunErrorCode::BadFileName, callSite);
  return std::move(*host);
}

// A refused closing: the flush, the close or the last look at the name before the file takes it.
RunErrorCode commitRefusal(FileStatus status) {
  // Only DirectoryMissing gets another code than transferRefusal would give it; the two statuses
  // below it would end in PathFileAccessError there too.
  switch (status) {
    case FileStatus::DirectoryMissing:
      return RunErrorCode::PathNotFound;
    case FileStatus::SymbolicLink:
    case FileStatus::AccessDenied:
      return RunErrorCode::PathFileAccessError;
    default:
      return transferRefusal(status);
  }
}

// Ends the run through fail and not abandonOutput, since outputFile1 does not hold the file yet.
std::unique_ptr<ReplacementFile> openedAside(const std::string& path, const void* callSite) {
  FileStatus status = FileStatus::Other;
  std::unique_ptr<ReplacementFile> file = ReplacementFile::create(path, status, asideMode);
  if (!file) fail(openRefusal(status), callSite);
  return file;
}

// Needs an open file. Sends all waiting bytes in one call and returns only if they were written.
void transferToDisk(const void* callSite) {
  const FileStatus written = writeBytes(
      outputFile1.file->handle(), std::string_view(outputFile1.buffer.data(), outputFile1.buffered));
  // Emptied before the status is looked at, so that no later transfer can send the same bytes
  // twice.
  outputFile1.buffered = 0;
  if (written != FileStatus::Ok) abandonOutput(transferRefusal(written), callSite);
}

// The open test comes before the loop, so even an empty text needs an open file. A full buffer is
// sent only when a further byte arrives: 600 bytes into an empty buffer cause one transfer of 512
// and leave 88 waiting, while exactly 512 all stay until the next byte or the closing.
void putBytes(std::string_view bytes, const void* callSite) {
  if (!outputFile1.file) fail(RunErrorCode::BadFileNameOrNumber, callSite);
  for (const char byte : bytes) {
    if (outputFile1.buffered == kWriteBufferSize) transferToDisk(callSite);
    outputFile1.buffer[outputFile1.buffered++] = byte;
  }
}

}  // namespace

BANDJOBS_OPERATION void openOutput(std::string_view fileName) {
  const void* callSite = BANDJOBS_CALL_SITE();
  if (outputFile1.file) fail(RunErrorCode::FileAlreadyOpen, callSite);
  const std::string path = completedPath(fileName, callSite);
  // Assigned only once the name has passed and the file exists, so a refused opening leaves
  // outputFile1 closed.
  outputFile1.file = openedAside(path, callSite);
  outputFile1.buffered = 0;
}

BANDJOBS_OPERATION void closeOutput() {
  const void* callSite = BANDJOBS_CALL_SITE();
  // Lets the run's file end action come after a normal closing, or after abandonOutput, without
  // failing again.
  if (!outputFile1.file) return;
  // With nothing waiting the transfer is skipped but the commit is not, so a file opened and never
  // written still takes its name, empty.
  if (outputFile1.buffered > 0) transferToDisk(callSite);
  const FileStatus committed = outputFile1.file->commit();
  if (committed != FileStatus::Ok) abandonOutput(commitRefusal(committed), callSite);
  outputFile1.file.reset();
}

void buildOutputAside(bandfarm::AsideMode mode) { asideMode = mode; }

BANDJOBS_OPERATION void writeText(std::string_view text) { putBytes(text, BANDJOBS_CALL_SITE()); }

BANDJOBS_OPERATION void writeLine(std::string_view text) {
  const void* callSite = BANDJOBS_CALL_SITE();
  putBytes(text, callSite);
  putBytes(kLineEnd, callSite);
}

// Only the first "#" is replaced; a template without one comes back unchanged and the number is
// ignored.
std::string expandDigitTemplate(std::string_view digitTemplate, int16_t number) {
  const std::size_t digit = digitTemplate.find(kTemplateDigit);
  if (digit == std::string_view::npos) return std::string(digitTemplate);
  std::string digits = IntText(number);
  // The minus sign counts as a character: 7 gives "7", but -5 gives "%-5".
  if (digits.size() > 1) digits.insert(digits.begin(), kOverflowMark);
  return std::string(digitTemplate.substr(0, digit)) + digits +
         std::string(digitTemplate.substr(digit + 1));
}

BANDJOBS_OPERATION void writeTemplateText(std::string_view digitTemplate, int16_t number) {
  putBytes(expandDigitTemplate(digitTemplate, number), BANDJOBS_CALL_SITE());
}

BANDJOBS_OPERATION void writeTemplateLine(std::string_view digitTemplate, int16_t number) {
  const void* callSite = BANDJOBS_CALL_SITE();
  putBytes(expandDigitTemplate(digitTemplate, number), callSite);
  putBytes(kLineEnd, callSite);
}

}  // namespace bandjobs
