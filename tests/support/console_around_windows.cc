// Test support: runs a program in this console and writes, into a report file, the console's
// input and output modes and its cursor before and after, and the program's exit status.
//   console_around REPORT PROGRAM [ARGUMENTS...]
// Each time a file named REPORT.now appears, the console's state while the program runs is
// added to the report ("during: ...") and the file is removed. Ctrl-C and Ctrl-Break reach
// every program of a console: this one takes them and goes on waiting, so that it can still
// look at the console after the program's own end.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

BOOL WINAPI keepRunning(DWORD) { return TRUE; }

void writeState(std::FILE* report, const char* when) {
  DWORD inputMode = 0;
  DWORD outputMode = 0;
  CONSOLE_CURSOR_INFO cursor{};
  const HANDLE output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                    nullptr);
  GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &inputMode);
  GetConsoleMode(output, &outputMode);
  GetConsoleCursorInfo(output, &cursor);
  std::fprintf(report, "%s: input mode %lx, output mode %lx, cursor size %lu, visible %d\n", when,
               inputMode, outputMode, cursor.dwSize, cursor.bVisible ? 1 : 0);
  CloseHandle(output);
}

constexpr DWORD kPollMilliseconds = 50;

// Waits for the program's end, writing the console's state whenever the trigger file appears.
void waitWatching(HANDLE process, std::FILE* report, const std::string& trigger) {
  while (WaitForSingleObject(process, kPollMilliseconds) == WAIT_TIMEOUT) {
    if (GetFileAttributesA(trigger.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
    writeState(report, "during");
    std::fflush(report);
    DeleteFileA(trigger.c_str());
  }
}

std::string commandLine(int argc, char** argv) {
  std::string line;
  for (int i = 2; i < argc; ++i) {
    if (!line.empty()) line += ' ';
    line += '"';
    line += argv[i];
    line += '"';
  }
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::FILE* report = std::fopen(argv[1], "wb");
  if (report == nullptr) return 2;
  SetConsoleCtrlHandler(keepRunning, TRUE);
  writeState(report, "before");
  std::string line = commandLine(argc, argv);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &process)) {
    std::fprintf(report, "could not start %s\n", line.c_str());
    return 2;
  }
  waitWatching(process.hProcess, report, std::string(argv[1]) + ".now");
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  std::fprintf(report, "status %lu\n", status);
  writeState(report, "after");
  std::fclose(report);
  return 0;
}
