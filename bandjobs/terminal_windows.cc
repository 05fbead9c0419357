// The host terminal on Windows: the console, its modes, and the console control handler.
//
// The display's bytes (terminal_display.cc) are read back into console calls, because a console
// that is not a VT terminal (older Windows, Wine's console in a terminal) draws only through
// calls:
//   glyphs            WriteConsoleOutputCharacterW from the cell on (never scrolls)
//   ESC [ row ; col H the cell where the next glyphs go; SetConsoleCursorPosition at the end
//   ESC [ 2 J         FillConsoleOutputCharacterW / -Attribute over the window
//   ESC [ ? 25 h / l  SetConsoleCursorInfo, visible or not
//   ESC [ n SP q      SetConsoleCursorInfo's size: 4 underline, 2 lower half, 0 as found
//   ESC [ ? 7 h / l   whether glyphs beyond the window's right edge go on in the next row
//   BEL               WriteConsoleW of BEL
// Keys come as key events (console_keys_windows.h). Ctrl-C reaches the control handler (Wine
// sends it there even with processed input off; Windows then sends it as a key): during the
// entry it is the key Ctrl-C, as on a terminal in raw mode. Ctrl-Break, Ctrl-C with a
// redirected input and the console closing restore the console, remove the batch file built
// aside, and end the process. A resize of the console's buffer redraws the whole screen.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <utility>

#include "bandjobs/console_keys_windows.h"
#include "bandjobs/display_commands.h"
#include "bandjobs/terminal.h"
#include "common/file_status_windows.h"
#include "common/replacement_file.h"

namespace bandjobs::terminal {

namespace {

constexpr DWORD kUnderlineCursorSize = 25;   // the console's own small cursor
constexpr DWORD kLowerHalfCursorSize = 50;
constexpr int kUnderlineShape = 4;
constexpr int kLowerHalfShape = 2;
constexpr DWORD kPipePollMilliseconds = 5;
constexpr UINT kEndedByConsoleEvent = STATUS_CONTROL_C_EXIT;

struct ConsoleState {
  HANDLE input = nullptr;
  HANDLE display = nullptr;
  bool keyboardModeSet = false;
  DWORD savedInputMode = 0;
  bool cursorSaved = false;
  CONSOLE_CURSOR_INFO savedCursor{};
  DWORD cursorSize = 0;
  bool cursorVisible = true;
  COORD origin{0, 0};  // the window's top left cell: row 1, column 1
  COORD windowSize{0, 0};
  WORD attributes = 0;
  int row = 1;
  int column = 1;
  bool autoWrap = true;
  std::string restoreBytes;
  std::function<void()> redrawAction;
  HANDLE breakEvent = nullptr;  // Ctrl-C during the entry, set by the control handler
  std::deque<Key> repeatedKeys;
  CRITICAL_SECTION displayLock{};
};

ConsoleState state;

bool isValid(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return isValid(handle) && GetConsoleMode(handle, &mode) != 0;
}

// --- drawing -------------------------------------------------------------------------------

void readWindow() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(state.display, &info)) return;
  state.origin = {info.srWindow.Left, info.srWindow.Top};
  state.windowSize = {static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1),
                      static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1)};
  state.attributes = info.wAttributes;
}

COORD cellAt(int row, int column) {
  return {static_cast<SHORT>(state.origin.X + column - 1), static_cast<SHORT>(state.origin.Y + row - 1)};
}

bool insideWindow(int row, int column) {
  return row >= 1 && column >= 1 && row <= state.windowSize.Y && column <= state.windowSize.X;
}

// Row by row: with auto-wrap on, what passes the right edge goes on in the next row (the
// window never scrolls); with it off, it is cut off there.
void drawGlyphs(std::u16string_view glyphs) {
  while (!glyphs.empty() && insideWindow(state.row, state.column)) {
    const auto room = static_cast<std::size_t>(state.windowSize.X - state.column + 1);
    const std::u16string_view piece = glyphs.substr(0, room);
    DWORD written = 0;
    WriteConsoleOutputCharacterW(state.display, reinterpret_cast<const wchar_t*>(piece.data()),
                                 static_cast<DWORD>(piece.size()), cellAt(state.row, state.column),
                                 &written);
    glyphs.remove_prefix(piece.size());
    state.column += static_cast<int>(piece.size());
    if (glyphs.empty() || !state.autoWrap) break;
    ++state.row;
    state.column = 1;
  }
  state.column += static_cast<int>(glyphs.size());
}

void eraseWindow() {
  readWindow();
  for (int row = 1; row <= state.windowSize.Y; ++row) {
    DWORD written = 0;
    FillConsoleOutputCharacterW(state.display, L' ', state.windowSize.X, cellAt(row, 1), &written);
    FillConsoleOutputAttribute(state.display, state.attributes, state.windowSize.X, cellAt(row, 1),
                               &written);
  }
}

void applyCursor() {
  const CONSOLE_CURSOR_INFO cursor{state.cursorSize, state.cursorVisible ? TRUE : FALSE};
  SetConsoleCursorInfo(state.display, &cursor);
}

DWORD cursorSizeOf(int shape) {
  if (shape == kUnderlineShape) return kUnderlineCursorSize;
  if (shape == kLowerHalfShape) return kLowerHalfCursorSize;
  return state.savedCursor.dwSize;
}

void ringBell() {
  DWORD written = 0;
  WriteConsoleW(state.display, L"\a", 1, &written, nullptr);
}

void apply(const DisplayCommand& command, bool& cursorMoved) {
  using Kind = DisplayCommand::Kind;
  switch (command.kind) {
    case Kind::Glyphs: drawGlyphs(command.glyphs); break;
    case Kind::MoveTo:
      state.row = command.row;
      state.column = command.column;
      cursorMoved = true;
      break;
    case Kind::EraseDisplay: eraseWindow(); break;
    case Kind::ShowCursor: state.cursorVisible = true; applyCursor(); break;
    case Kind::HideCursor: state.cursorVisible = false; applyCursor(); break;
    case Kind::CursorShape: state.cursorSize = cursorSizeOf(command.shape); applyCursor(); break;
    case Kind::AutoWrap: state.autoWrap = command.on; break;
    case Kind::Bell: ringBell(); break;
  }
}

void draw(std::string_view bytes) {
  bool cursorMoved = false;
  for (const DisplayCommand& command : readDisplayCommands(bytes)) apply(command, cursorMoved);
  if (cursorMoved && insideWindow(state.row, state.column)) {
    SetConsoleCursorPosition(state.display, cellAt(state.row, state.column));
  }
}

// --- the console's modes ---------------------------------------------------------------------

// Keys one by one, unechoed, Ctrl-C as a key where the console can, resizes reported.
void setKeyboardMode() {
  if (!GetConsoleMode(state.input, &state.savedInputMode)) return;
  const DWORD kept = state.savedInputMode & (ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE);
  state.keyboardModeSet =
      SetConsoleMode(state.input, kept | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS) != 0;
}

HANDLE openDisplay(StandardStreams streams) {
  if (streams.outputIsConsole) return GetStdHandle(STD_OUTPUT_HANDLE);
  if (!streams.inputIsConsole) return nullptr;
  // The console itself, as /dev/tty is the terminal itself.
  const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                     nullptr);
  return isValid(console) ? console : nullptr;
}

void saveCursor() {
  state.cursorSaved = GetConsoleCursorInfo(state.display, &state.savedCursor) != 0;
  state.cursorSize = state.cursorSaved ? state.savedCursor.dwSize : kUnderlineCursorSize;
  state.cursorVisible = !state.cursorSaved || state.savedCursor.bVisible != 0;
}

void restoreModes() {
  if (state.keyboardModeSet) SetConsoleMode(state.input, state.savedInputMode);
  if (state.cursorSaved) SetConsoleCursorInfo(state.display, &state.savedCursor);
}

// The whole restore, from any thread: the display's own restore bytes, then the modes.
void restoreEverything() {
  EnterCriticalSection(&state.displayLock);
  if (state.display != nullptr) draw(state.restoreBytes);
  restoreModes();
  LeaveCriticalSection(&state.displayLock);
}

BOOL WINAPI onConsoleEvent(DWORD event) {
  if (event == CTRL_C_EVENT && state.keyboardModeSet) {
    SetEvent(state.breakEvent);
    return TRUE;
  }
  restoreEverything();
  bandfarm::removeUnfinishedFiles();
  ExitProcess(kEndedByConsoleEvent);
}

// --- input -----------------------------------------------------------------------------------

DWORD millisecondsLeft(ULONGLONG deadline, int timeoutMilliseconds) {
  if (timeoutMilliseconds < 0) return INFINITE;
  const ULONGLONG now = GetTickCount64();
  return now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
}

InputByte keyInput(Key key) { return {InputStatus::Key, 0, key}; }

// The window's place and size may have changed with the buffer: the screen is drawn whole
// again, where the window now stands.
void takeResize() {
  if (state.display == nullptr) return;
  EnterCriticalSection(&state.displayLock);
  readWindow();
  LeaveCriticalSection(&state.displayLock);
  if (state.redrawAction) state.redrawAction();
}

InputByte readConsoleKey(int timeoutMilliseconds) {
  if (!state.repeatedKeys.empty()) {
    const Key key = state.repeatedKeys.front();
    state.repeatedKeys.pop_front();
    return keyInput(key);
  }
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(std::max(timeoutMilliseconds, 0));
  const HANDLE waitables[] = {state.breakEvent, state.input};
  for (;;) {
    const DWORD ready = WaitForMultipleObjects(2, waitables, FALSE, millisecondsLeft(deadline, timeoutMilliseconds));
    if (ready == WAIT_TIMEOUT) return {InputStatus::Timeout, 0};
    if (ready == WAIT_OBJECT_0) {
      ResetEvent(state.breakEvent);
      return keyInput(keys::kCtrlC);
    }
    INPUT_RECORD record{};
    DWORD got = 0;
    if (ready != WAIT_OBJECT_0 + 1 || !ReadConsoleInputW(state.input, &record, 1, &got)) {
      return {InputStatus::EndOfInput, 0};
    }
    if (got == 1 && record.EventType == WINDOW_BUFFER_SIZE_EVENT) takeResize();
    if (got != 1 || record.EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& event = record.Event.KeyEvent;
    const std::optional<Key> key = consoleKey(event);
    if (!key) continue;
    for (WORD repeat = 1; repeat < event.wRepeatCount; ++repeat) state.repeatedKeys.push_back(*key);
    return keyInput(*key);
  }
}

// A pipe holds back its bytes until the writer sends them: wait no longer than allowed.
bool pipeReadyWithin(HANDLE pipe, int timeoutMilliseconds) {
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutMilliseconds);
  for (;;) {
    DWORD available = 0;
    // A pipe whose writer has gone fails here; the read then reports the end.
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) || available > 0) return true;
    if (GetTickCount64() >= deadline) return false;
    Sleep(kPipePollMilliseconds);
  }
}

InputByte readRedirectedByte(int timeoutMilliseconds) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (!isValid(input)) return {InputStatus::EndOfInput, 0};
  if (timeoutMilliseconds >= 0 && GetFileType(input) == FILE_TYPE_PIPE &&
      !pipeReadyWithin(input, timeoutMilliseconds)) {
    return {InputStatus::Timeout, 0};
  }
  unsigned char byte = 0;
  DWORD got = 0;
  if (!ReadFile(input, &byte, 1, &got, nullptr) || got != 1) return {InputStatus::EndOfInput, 0};
  return {InputStatus::Byte, byte};
}

// --- standard output -------------------------------------------------------------------------

// A full disk or quota as the file layer sorts it; a closed standard output has no handle.
OutputStatus outputStatus(DWORD error) {
  if (error == ERROR_SUCCESS) return OutputStatus::Written;
  if (error == ERROR_INVALID_HANDLE) return OutputStatus::Closed;
  if (bandfarm::sortedSystemError(error) == bandfarm::FileStatus::NoSpace) return OutputStatus::Full;
  return OutputStatus::Failed;
}

DWORD writeAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
      return GetLastError();
    }
    if (written == 0) return ERROR_DISK_FULL;
    bytes.remove_prefix(written);
  }
  return ERROR_SUCCESS;
}

}  // namespace

StandardStreams probeStandardStreams() {
  return StandardStreams{.inputIsConsole = isConsole(GetStdHandle(STD_INPUT_HANDLE)),
                         .outputIsConsole = isConsole(GetStdHandle(STD_OUTPUT_HANDLE))};
}

void startTerminal(StandardStreams streams, std::string_view restoreBytes) {
  InitializeCriticalSection(&state.displayLock);
  state.restoreBytes = restoreBytes;
  state.breakEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  state.input = GetStdHandle(STD_INPUT_HANDLE);
  if (streams.inputIsConsole) setKeyboardMode();
  state.display = openDisplay(streams);
  if (state.display != nullptr) {
    saveCursor();
    readWindow();
  }
  SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

void restoreTerminal() {
  EnterCriticalSection(&state.displayLock);
  restoreModes();
  LeaveCriticalSection(&state.displayLock);
}

bool hasDisplay() { return state.display != nullptr; }

DisplaySize displaySize() {
  if (state.display == nullptr) return {};
  EnterCriticalSection(&state.displayLock);
  readWindow();
  const DisplaySize size{.columns = state.windowSize.X, .rows = state.windowSize.Y};
  LeaveCriticalSection(&state.displayLock);
  return size;
}

void setRedrawAction(std::function<void()> action) { state.redrawAction = std::move(action); }

void writeDisplay(std::string_view bytes) {
  if (state.display == nullptr) return;
  EnterCriticalSection(&state.displayLock);
  draw(bytes);
  LeaveCriticalSection(&state.displayLock);
}

OutputStatus writeStandardOutput(std::string_view bytes) {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (!isValid(output)) return OutputStatus::Closed;
  return outputStatus(writeAll(output, bytes));
}

InputByte readInputByte(int timeoutMilliseconds) {
  return state.keyboardModeSet ? readConsoleKey(timeoutMilliseconds)
                               : readRedirectedByte(timeoutMilliseconds);
}

void discardWaitingInput() {
  if (!state.keyboardModeSet) return;
  FlushConsoleInputBuffer(state.input);
  ResetEvent(state.breakEvent);
  state.repeatedKeys.clear();
}

}  // namespace bandjobs::terminal
