// Child processes on Windows: CreateProcess with a command line that the child's C runtime
// splits back into exactly the arguments given, a job object that ends every child with this
// program however it ends, and the console control handler for Ctrl-C, Ctrl-Break and the
// console closing.
//
// A child shares the console but is in a process group of its own, so a Ctrl-C typed there
// reaches this program alone, whose handler asks every child to end (Ctrl-Break to its group),
// gives it the grace time, then forces it: the children are stopped by the program, never in a
// race with it.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "common/dos_text_windows.h"
#include "common/process.h"

namespace bandfarm {
namespace {

// A child that has not ended this long after it was asked to is forced.
constexpr DWORD kGraceMilliseconds = 5000;
// The exit status of a program ended by a console event, and of a child that was forced.
constexpr UINT kForcedExitStatus = STATUS_CONTROL_C_EXIT;

// The running children, for the control handler, which runs on a thread of its own.
std::mutex childrenLock;
std::vector<HANDLE>& runningChildren() {
  static std::vector<HANDLE> children;
  return children;
}
StopCleanup stopCleanup = nullptr;
bool handlerInstalled = false;
// Set by the control handler as it starts: this program is ending by a console event.
HANDLE stopping() {
  static const HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return event;
}

void remember(HANDLE child) {
  const std::lock_guard<std::mutex> hold(childrenLock);
  runningChildren().push_back(child);
}

void forget(HANDLE child) {
  const std::lock_guard<std::mutex> hold(childrenLock);
  std::erase(runningChildren(), child);
}

// Every child is put into this job, which ends them all when its last handle, held by this
// program alone, is closed: at this program's end, however it comes.
HANDLE childrenJob() {
  static const HANDLE job = [] {
    const HANDLE created = ::CreateJobObjectW(nullptr, nullptr);
    if (created == nullptr) return created;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    ::SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    return created;
  }();
  return job;
}

// One argument as the C runtime's parser reads it back: quoted when it holds a blank or a
// quote or is empty; a quote is escaped by a backslash, and the backslashes that come right
// before a quote (an escaped one or the closing one) are doubled.
void appendQuoted(std::wstring& commandLine, const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    commandLine += argument;
    return;
  }
  commandLine += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t character : argument) {
    if (character == L'\\') {
      ++backslashes;
      continue;
    }
    if (character == L'"') backslashes = backslashes * 2 + 1;
    commandLine.append(backslashes, L'\\');
    backslashes = 0;
    commandLine += character;
  }
  commandLine.append(backslashes * 2, L'\\');
  commandLine += L'"';
}

std::wstring commandLineOf(std::span<const std::string> arguments) {
  std::wstring commandLine;
  for (const std::string& argument : arguments) {
    if (!commandLine.empty()) commandLine += L' ';
    appendQuoted(commandLine, wideText(argument));
  }
  return commandLine;
}

StartFault startFaultOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_DRIVE:
    case ERROR_DIRECTORY:
      return StartFault::notFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH:
    case ERROR_SHARING_VIOLATION:
      return StartFault::notExecutable;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NO_SYSTEM_RESOURCES:
    case ERROR_TOO_MANY_OPEN_FILES:
      return StartFault::noResources;
    default:
      return StartFault::other;
  }
}

// FILETIME counts 100-nanosecond steps.
std::int64_t millisecondsOf(const FILETIME& time) {
  return static_cast<std::int64_t>((static_cast<ULONGLONG>(time.dwHighDateTime) << 32) |
                                   time.dwLowDateTime) /
         10000;
}

std::int64_t cpuMillisecondsOf(HANDLE child) {
  FILETIME created{}, exited{}, kernel{}, user{};
  if (::GetProcessTimes(child, &created, &exited, &kernel, &user) == 0) return 0;
  return millisecondsOf(kernel) + millisecondsOf(user);
}

ProcessEnd endOf(HANDLE child) {
  DWORD status = 0;
  if (::GetExitCodeProcess(child, &status) == 0) status = 1;
  // Windows has no signals: every end is an exit status, Ctrl-C's included.
  return {EndKind::exited, static_cast<int>(status), cpuMillisecondsOf(child)};
}

HANDLE handleOf(ProcessId id) { return reinterpret_cast<HANDLE>(id); }

// Ctrl-C, Ctrl-Break, the console closing, a log-off or shut-down. Each child is asked to end,
// and those still running after the grace time are forced. Then this program ends as an
// uncaught Ctrl-C ends a program (Wine's default handler gives 0 instead).
BOOL WINAPI stopChildrenAndEnd(DWORD) {
  ::SetEvent(stopping());
  {
    const std::lock_guard<std::mutex> hold(childrenLock);
    std::vector<HANDLE>& children = runningChildren();
    for (const HANDLE child : children) {
      ::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, ::GetProcessId(child));
    }
    const DWORD deadline = ::GetTickCount() + kGraceMilliseconds;
    for (const HANDLE child : children) {
      const DWORD now = ::GetTickCount();
      const DWORD left = static_cast<LONG>(deadline - now) > 0 ? deadline - now : 0;
      if (::WaitForSingleObject(child, left) != WAIT_OBJECT_0) {
        ::TerminateProcess(child, kForcedExitStatus);
        ::WaitForSingleObject(child, INFINITE);
      }
    }
  }
  if (stopCleanup != nullptr) stopCleanup();
  ::ExitProcess(kForcedExitStatus);
}

// A child ends before this program's handler has run only when the console sent the event to
// every program, as it does Ctrl-Break and the console closing: the same event is then on its
// way here, to a handler on a thread of its own, and the run must end by it, not take the
// child's end for a failure. Once the handler runs, this thread waits for its end.
// The end of a child that has ended; its handle is closed and forgotten.
ProcessEnd reaped(HANDLE child) {
  const ProcessEnd end = endOf(child);
  forget(child);
  ::CloseHandle(child);
  return end;
}

void awaitOwnStop(const ProcessEnd& end) {
  const bool endedByEvent =
      handlerInstalled && end.value == static_cast<int>(kForcedExitStatus);
  const DWORD wait = endedByEvent ? kGraceMilliseconds : 0;
  if (::WaitForSingleObject(stopping(), wait) == WAIT_OBJECT_0) ::Sleep(INFINITE);
}

}  // namespace

ProcessStart startProcess(std::span<const std::string> arguments) {
  if (arguments.empty()) return {0, StartFault::notFound};
  std::wstring commandLine = commandLineOf(arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // Suspended until it is in the job, so that not even its first instruction runs outside.
  if (::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                       CREATE_SUSPENDED | CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup,
                       &started) == 0) {
    return {0, startFaultOf(::GetLastError())};
  }
  if (const HANDLE job = childrenJob(); job != nullptr) {
    ::AssignProcessToJobObject(job, started.hProcess);
  }
  remember(started.hProcess);
  ::ResumeThread(started.hThread);
  ::CloseHandle(started.hThread);
  return {reinterpret_cast<ProcessId>(started.hProcess), StartFault::none};
}

ProcessEnd waitForProcess(ProcessId id) {
  const HANDLE child = handleOf(id);
  ::WaitForSingleObject(child, INFINITE);
  awaitOwnStop(endOf(child));
  return reaped(child);
}

EndedProcess waitForAnyProcess(std::span<const ProcessId> running) {
  std::vector<HANDLE> children;
  for (const ProcessId id : running) children.push_back(handleOf(id));
  // WaitForMultipleObjects takes at most 64 handles; the first 64 are watched.
  const auto count =
      static_cast<DWORD>(std::min<std::size_t>(children.size(), MAXIMUM_WAIT_OBJECTS));
  const DWORD result = ::WaitForMultipleObjects(count, children.data(), FALSE, INFINITE);
  const std::size_t first =
      result >= WAIT_OBJECT_0 && result < WAIT_OBJECT_0 + count ? result - WAIT_OBJECT_0 : 0;
  return {running[first], waitForProcess(running[first])};
}

// Outside a console event the child is forced at once: a windowed renderer (POV-Ray for
// Windows) has no console to be asked through.
ProcessEnd stopProcess(ProcessId id) {
  const HANDLE child = handleOf(id);
  ::TerminateProcess(child, kForcedExitStatus);
  ::WaitForSingleObject(child, INFINITE);
  return reaped(child);
}

void stopChildrenOnStopRequests(StopCleanup cleanUp) {
  stopCleanup = cleanUp;
  stopping();  // made now, not first in the handler
  handlerInstalled = true;
  ::SetConsoleCtrlHandler(stopChildrenAndEnd, TRUE);
}

}  // namespace bandfarm
