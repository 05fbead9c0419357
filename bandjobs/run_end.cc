/*
 * Ends the run: an optional report on standard output, then the file action, the key prompt if
 * wanted and the console action, then the exit. The steps work on one shared state that the
 * setters fill beforehand. failRun and endOnBreak pass through beginReport, where the first caller
 * fixes the report and the exit status, while endProgram goes straight to finishRun. A step that
 * fails and comes back in does not start again; the ending continues with the steps after it.
 */
#include "bandjobs/run_end.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "bandjobs/program_address.h"

namespace bandjobs {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kModuleName = "BANDJOBS";
constexpr std::string_view kBreakText = "*Break*";
constexpr std::string_view kKeyPrompt = "Hit any key to return to system";

struct EndState {
  StandardStreams streams;
  ReportChannel channel;
  std::function<void()> fileAction;
  std::function<void()> consoleAction;
  // The ending in progress. An end action that fails while the run ends comes back here through
  // failRun: the first report stands and the ending goes on where it stood.
  bool reportWritten = false;
  bool keyPromptWanted = false;
  int exitStatus = kNormalExitStatus;
  bool fileActionStarted = false;
  bool keyPromptStarted = false;
  bool consoleActionStarted = false;
};

// Built at first use, so it is ready whatever the order in which source files are initialized.
EndState& state() {
  static EndState endState;
  return endState;
}

void writeStandardOutput(std::string_view bytes) {
  if (state().channel.writeStandardOutput) state().channel.writeStandardOutput(bytes);
}

// The flag is set before the call: an action that fails comes back through finishRun and must find
// itself already started, or it would be called again without end.
void runOnce(bool& started, const std::function<void()>& action) {
  if (started) return;
  started = true;
  if (action) action();
}

void showKeyPrompt() {
  writeStandardOutput(kLineEnd);
  writeStandardOutput(kKeyPrompt);
  if (state().channel.waitForKeyPress) state().channel.waitForKeyPress();
  writeStandardOutput(kLineEnd);
}

[[noreturn]] void finishRun() {
  EndState& s = state();
  runOnce(s.fileActionStarted, s.fileAction);
  // Read after the file action on purpose: if that action fails during a normal end, the nested
  // failRun sets this flag and changes the status from 0 to 1 before the exit.
  if (s.keyPromptWanted) runOnce(s.keyPromptStarted, showKeyPrompt);
  runOnce(s.consoleActionStarted, s.consoleAction);
  std::exit(s.exitStatus);
}

// The ends that write to the user: the first one decides the report and the status.
bool beginReport(int exitStatus) {
  EndState& s = state();
  if (s.reportWritten) return false;
  s.reportWritten = true;
  s.exitStatus = exitStatus;
  // With either stream redirected there is no prompt, so a script does not stop to wait for a key.
  s.keyPromptWanted = s.streams.inputIsConsole && s.streams.outputIsConsole;
  return true;
}

// Fills from the right, four bits per digit, and keeps leading zeros: 0x1A with a count of 4 gives
// "001A".
std::string hexDigits(unsigned value, int count) {
  constexpr std::string_view kHexDigits = "0123456789ABCDEF";
  std::string digits(static_cast<std::size_t>(count), '0');
  for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit, value >>= 4) {
    *digit = kHexDigits[value & 0xFu];
  }
  return digits;
}

// The offset's high and low 16 bits, as DOS wrote a segment and an offset.
std::string addressText(unsigned long programOffset) {
  // An offset of 0x12345 becomes "0001:2345"; bits above the low 32 are dropped.
  const auto offset = static_cast<unsigned>(programOffset & 0xFFFFFFFFul);
  return hexDigits(offset >> 16, 4) + ":" + hexDigits(offset & 0xFFFFu, 4);
}

}  // namespace

std::string_view runErrorMessage(RunErrorCode code) {
  switch (code) {
    case RunErrorCode::IllegalFunctionCall: return "Illegal function call";
    case RunErrorCode::DeviceFault: return "Device fault";
    case RunErrorCode::BadFileNameOrNumber: return "Bad file name or number";
    case RunErrorCode::FileNotFound: return "File not found";
    case RunErrorCode::FileAlreadyOpen: return "File already open";
    case RunErrorCode::DeviceIoError: return "Device I/O error";
    case RunErrorCode::DiskFull: return "Disk full";
    case RunErrorCode::InputPastEndOfFile: return "Input past end of file";
    case RunErrorCode::BadFileName: return "Bad file name";
    case RunErrorCode::TooManyFiles: return "Too many files";
    case RunErrorCode::DeviceUnavailable: return "Device unavailable";
    case RunErrorCode::PermissionDenied: return "Permission denied";
    case RunErrorCode::DiskNotReady: return "Disk not ready";
    case RunErrorCode::DiskMediaError: return "Disk-media error";
    case RunErrorCode::PathFileAccessError: return "Path/File access error";
    case RunErrorCode::PathNotFound: return "Path not found";
  }
  // Reached only by a value outside the enumeration, since the switch covers every named code.
  return "Device I/O error";
}

void setStandardStreams(StandardStreams streams) { state().streams = streams; }

const StandardStreams& standardStreams() { return state().streams; }

void setReportChannel(ReportChannel channel) { state().channel = std::move(channel); }

void registerEndAction(EndAction which, std::function<void()> action) {
  (which == EndAction::File ? state().fileAction : state().consoleAction) = std::move(action);
}

std::string failureReportLine(RunError error, unsigned long programOffset) {
  std::string line(runErrorMessage(error.code));
  line += " in ";
  line += "module ";
  line += kModuleName;
  line += " at address ";
  line += addressText(programOffset);
  return line;
}

void endProgram() { finishRun(); }

// A failure during an ending that has already reported writes nothing more and only resumes the
// remaining steps.
void failRun(RunError error, const void* callSite) {
  if (beginReport(kFailureExitStatus)) {
    writeStandardOutput(kLineEnd);
    writeStandardOutput(failureReportLine(error, programOffset(callSite)));
    writeStandardOutput(kLineEnd);
  }
  finishRun();
}

void endOnBreak() {
  if (beginReport(kBreakExitStatus)) writeStandardOutput(kBreakText);
  finishRun();
}

}  // namespace bandjobs
