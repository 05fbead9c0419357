// The three ends of a BANDJOBS run: the normal end, the failure report and the break.
// Every other module ends the run only through these; nothing else exits.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace bandjobs {

// The DOS runtime error codes that a run can end with.
enum class RunErrorCode : int {
  IllegalFunctionCall = 5,
  DeviceFault = 25,
  BadFileNameOrNumber = 52,
  FileNotFound = 53,
  FileAlreadyOpen = 55,
  DeviceIoError = 57,
  DiskFull = 61,
  InputPastEndOfFile = 62,
  BadFileName = 64,
  TooManyFiles = 67,
  DeviceUnavailable = 68,
  PermissionDenied = 70,
  DiskNotReady = 71,
  DiskMediaError = 72,
  PathFileAccessError = 75,
  PathNotFound = 76,
};

struct RunError {
  RunErrorCode code;
};

// The message text of a code, as the failure report shows it ("Path not found").
std::string_view runErrorMessage(RunErrorCode code);

// Whether standard input and standard output are the console; fixed once at the start.
struct StandardStreams {
  bool inputIsConsole = false;
  bool outputIsConsole = false;
};

enum class EndAction { File, Console };

// The pieces of the console that the ends need; registered by the console layer at the start.
struct ReportChannel {
  // Writes bytes as DOS console output does: on the screen CR is column 1, LF one row down.
  std::function<void(std::string_view)> writeStandardOutput;
  // Pause briefly, discard the keys typed so far, then wait for one key press.
  std::function<void()> waitForKeyPress;
};

void setStandardStreams(StandardStreams streams);
const StandardStreams& standardStreams();
void setReportChannel(ReportChannel channel);
void registerEndAction(EndAction which, std::function<void()> action);

// Exit statuses: a calling script must be able to tell the three ends apart.
constexpr int kNormalExitStatus = 0;
constexpr int kFailureExitStatus = 1;
constexpr int kBreakExitStatus = 130;

[[noreturn]] void endProgram();
// callSite: the return address of the failing operation (see call_site.h).
[[noreturn]] void failRun(RunError error, const void* callSite);
[[noreturn]] void endOnBreak();

// "in module BANDJOBS at address XXXX:XXXX": the call site as an offset from the load address.
std::string failureReportLine(RunError error, unsigned long programOffset);

}  // namespace bandjobs
