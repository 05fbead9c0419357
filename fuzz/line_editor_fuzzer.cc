// The line editor under any key stream, typed ahead or key by key, from any start cell:
// whenever it waits for a key, the line is at most 255 characters and the position lies
// within it; whenever no key is waiting, the grid shows exactly the text from the start cell,
// blank after it, with the cursor on the cell of the position.
//
// Input: the start row, the start column (81: in pending wrap after column 80), a flags byte
// (bit 0: echo), then the keys. A byte is the key of that code, except 0xFF, which takes the
// next byte: 0xFF gives the key 255, 0xFE a pause (no key waiting), any other n the key 256 + n
// (the extended keys, and some above them that mean nothing).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "bandjobs/keys.h"
#include "bandjobs/line_editor.h"
#include "bandjobs/screen.h"
#include "tests/support/recording_console_output.h"
#include "tests/support/scripted_keys.h"

namespace {

using namespace bandjobs;

constexpr uint8_t kEscapeByte = 0xFF;
constexpr uint8_t kPauseByte = 0xFE;
constexpr int kFirstExtendedKey = 256;
constexpr size_t kSettingsBytes = 3;

void require(bool condition) {
  if (!condition) std::abort();
}

std::vector<Key> decodeKeys(const uint8_t* data, size_t size) {
  std::vector<Key> keys;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] != kEscapeByte || i + 1 == size) {
      keys.push_back(data[i]);
      continue;
    }
    const uint8_t next = data[++i];
    if (next == kEscapeByte) {
      keys.push_back(kEscapeByte);
    } else if (next == kPauseByte) {
      keys.push_back(testing::kPause);
    } else {
      keys.push_back(kFirstExtendedKey + next);
    }
  }
  return keys;
}

std::pair<int, int> cellOf(const EntryLine& line, size_t index) {
  const size_t offset = static_cast<size_t>(line.startColumn - 1) + index;
  return {line.startRow + static_cast<int>(offset / kScreenColumns),
          static_cast<int>(offset % kScreenColumns) + 1};
}

void checkLine(const EntryLine& line) {
  require(line.text.size() <= kEntryLineMaxLength);
  require(line.position <= line.text.size());
  require(line.pendingKeys.size() < kMaxPendingKeys);
}

void checkScreen(const Console& console, const EntryLine& line) {
  require(line.startRow >= 1 && line.startRow <= kViewportBottomRow);
  require(line.startColumn >= 1 && line.startColumn <= kScreenColumns);
  for (size_t i = 0; i < line.text.size(); ++i) {
    const auto [row, column] = cellOf(line, i);
    require(row <= kViewportBottomRow);
    require(console.cellAt(row, column) == static_cast<unsigned char>(line.text[i]));
  }
  // Up to where the longest line would reach: the screen is blank there but for the text.
  for (size_t i = line.text.size(); i < kEntryLineMaxLength; ++i) {
    const auto [row, column] = cellOf(line, i);
    if (row > kViewportBottomRow) break;
    require(console.cellAt(row, column) == ' ');
  }
  require(std::pair(console.cursorRow(), console.cursorColumn()) ==
          cellOf(line, line.position));
  require(console.cursorShape() ==
          (line.insertMode ? CursorShape::LowerHalfBlock : CursorShape::Underline));
}

// A cleared screen with the cursor on the start cell, or in pending wrap before it.
void placeStart(Console& console, int row, int column) {
  console.clearScreen();
  if (column <= kScreenColumns) {
    console.placeCursor(row, column);
    return;
  }
  console.placeCursor(row, kScreenColumns);
  console.putChar('X');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kSettingsBytes) return 0;
  const int startRow = 1 + data[0] % kViewportBottomRow;
  const int startColumn = 1 + data[1] % (kScreenColumns + 1);
  const bool echo = (data[2] & 1) != 0;

  testing::RecordingConsoleOutput output;
  Console console(output, false);
  testing::ScriptedKeys keys(decodeKeys(data + kSettingsBytes, size - kSettingsBytes));
  LineEditor editor(console, keys, echo);
  keys.onWait = [&] {
    checkLine(editor.line());
    // The screen as the user sees it when the keys typed ahead are done; a pause in the
    // input puts that moment anywhere.
    if (echo && !keys.keyWaiting()) checkScreen(console, editor.line());
  };
  while (keys.keysLeft() > 0) {
    placeStart(console, startRow, startColumn);
    const LineEnd end = editor.readLine();
    checkLine(editor.line());
    if (end == LineEnd::EndOfInput) break;
  }
  return 0;
}
