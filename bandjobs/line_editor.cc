#include "bandjobs/line_editor.h"

#include <algorithm>

namespace bandjobs {
namespace {

constexpr unsigned char kBlank = ' ';
constexpr unsigned char kBellCode = 7;
constexpr size_t kTabWidth = 8;

bool isWordCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

enum class LineEditor::Action {
  Character,
  Enter,
  Backspace,
  Delete,
  Left,
  Right,
  Home,
  End,
  WordLeft,
  WordRight,
  CutAtPosition,
  ClearText,
  ToggleInsert,
  Tab,
  ToggleKeyLabelLine,
  InsertOff,
  Break,
  Bell,
  Ignore,
};

namespace {

using Action = LineEditor::Action;

// The Ctrl keys that are typed into the line like characters.
bool isCharacterControlKey(Key key) {
  switch (key) {
    case keys::kCtrlA: case keys::kCtrlD: case keys::kCtrlO: case keys::kCtrlP:
    case keys::kCtrlQ: case keys::kCtrlS:
      return true;
    default:
      return key >= keys::kCtrlV && key <= keys::kCtrlZ;
  }
}

bool soundsBell(Key key) {
  switch (key) {
    case keys::kUp: case keys::kDown: case keys::kPageUp: case keys::kPageDown:
    case keys::kCtrlHome: case keys::kCtrlPageUp: case keys::kCtrlPageDown: case keys::kShiftTab:
    case keys::kCtrlSpace: case keys::kCtrlG: case keys::kCtrlL: case keys::kCtrlCaret:
    case keys::kCtrlUnderscore:
      return true;
    default:
      return keys::isAltCharacterKey(key) || keys::isFunctionKey(key, keys::kShiftF1) ||
             keys::isFunctionKey(key, keys::kCtrlF1) || keys::isFunctionKey(key, keys::kAltF1);
  }
}

Action actionOf(Key key) {
  if ((key >= keys::kFirstCharacter && key <= keys::kLastCharacter) || isCharacterControlKey(key)) {
    return Action::Character;
  }
  if (soundsBell(key)) return Action::Bell;
  switch (key) {
    case keys::kEnter: return Action::Enter;
    case keys::kBackspace: return Action::Backspace;
    case keys::kDelete: return Action::Delete;
    case keys::kLeft: case keys::kCtrlRightBracket: return Action::Left;
    case keys::kRight: case keys::kCtrlBackslash: return Action::Right;
    case keys::kHome: case keys::kCtrlK: return Action::Home;
    case keys::kEnd: case keys::kCtrlN: return Action::End;
    case keys::kCtrlLeft: case keys::kCtrlB: return Action::WordLeft;
    case keys::kCtrlRight: case keys::kCtrlF: return Action::WordRight;
    case keys::kCtrlEnd: case keys::kCtrlE: return Action::CutAtPosition;
    case keys::kEsc: case keys::kCtrlU: return Action::ClearText;
    case keys::kInsert: case keys::kCtrlR: return Action::ToggleInsert;
    case keys::kTab: return Action::Tab;
    case keys::kCtrlT: return Action::ToggleKeyLabelLine;
    case keys::kCtrlJ: return Action::InsertOff;
    case keys::kCtrlC: return Action::Break;
    default: return Action::Ignore;  // F1 to F12 and keys without a meaning here
  }
}

// The keys that leave insert mode before they act.
bool endsInsertMode(Action action) {
  switch (action) {
    case Action::Enter: case Action::Left: case Action::Right: case Action::Home:
    case Action::End: case Action::WordLeft: case Action::WordRight: case Action::CutAtPosition:
    case Action::ClearText: case Action::InsertOff:
      return true;
    default:
      return false;
  }
}

}  // namespace

LineEditor::LineEditor(Console& console, KeySource& keys, bool echo)
    : console_(console), keys_(keys), echo_(echo) {}

LineEnd LineEditor::readLine() {
  line_ = EntryLine{};
  settlePendingWrap();
  line_.startRow = console_.cursorRow();
  line_.startColumn = console_.cursorColumn();
  for (;;) {
    const std::optional<Key> key = waitForKey();
    const Console::RefreshBatch batch(console_);
    if (!key) {
      placeCursorAt(line_.text.size());
      return LineEnd::EndOfInput;
    }
    const Action action = actionOf(*key);
    if (action == Action::Character) {
      line_.pendingKeys.push_back(static_cast<char>(*key));
      if (line_.pendingKeys.size() == kMaxPendingKeys || !keys_.keyWaiting()) enterPendingKeys();
      continue;
    }
    enterPendingKeys();
    if (endsInsertMode(action)) line_.insertMode = false;
    if (action == Action::Enter) return LineEnd::Accepted;
    if (action == Action::Break) {
      placeCursorAt(line_.text.size());
      return LineEnd::Break;
    }
    carryOut(action);
  }
}

std::optional<Key> LineEditor::waitForKey() {
  // A key typed ahead needs no wait, so the display need not show the cursor for it.
  std::optional<Console::RefreshBatch> typedAhead;
  if (keys_.keyWaiting()) typedAhead.emplace(console_);
  console_.showCursor(line_.insertMode ? CursorShape::LowerHalfBlock : CursorShape::Underline);
  const std::optional<Key> key = keys_.nextKey();
  console_.showCursor(CursorShape::Hidden);
  return key;
}

void LineEditor::carryOut(Action action) {
  switch (action) {
    case Action::Backspace: deleteBeforePosition(); break;
    case Action::Delete: deleteAtPosition(); break;
    case Action::Left: moveLeft(); break;
    case Action::Right: moveRight(); break;
    case Action::Home: moveTo(0); break;
    case Action::End: moveTo(line_.text.size()); break;
    case Action::WordLeft: moveWordLeft(); break;
    case Action::WordRight: moveWordRight(); break;
    case Action::CutAtPosition: cutAtPosition(); break;
    case Action::ClearText: clearText(); break;
    case Action::ToggleInsert: line_.insertMode = !line_.insertMode; break;
    case Action::Tab: enterTab(); break;
    case Action::ToggleKeyLabelLine: toggleKeyLabelLine(); break;
    case Action::Bell: soundBell(); break;
    default: break;  // InsertOff has acted already; Ignore does nothing
  }
}

void LineEditor::enterPendingKeys() {
  if (line_.pendingKeys.empty()) return;
  enterCharacters(line_.pendingKeys);
  line_.pendingKeys.clear();
}

// All of them or, when the line would grow too long, none and the bell.
void LineEditor::enterCharacters(std::string_view characters) {
  std::string& text = line_.text;
  const size_t oldLength = text.size();
  const size_t from = line_.position;
  const size_t newLength = line_.insertMode ? oldLength + characters.size()
                                            : std::max(oldLength, from + characters.size());
  if (newLength > kEntryLineMaxLength) {
    soundBell();
    return;
  }
  if (line_.insertMode) {
    text.insert(from, characters);
  } else {
    text.replace(from, std::min(characters.size(), oldLength - from), characters);
  }
  line_.position = from + characters.size();
  redraw(from, oldLength);
}

// At position 0 the character at the position goes instead.
void LineEditor::deleteBeforePosition() {
  if (line_.position == 0) {
    deleteAtPosition();
    return;
  }
  --line_.position;
  deleteAtPosition();
}

void LineEditor::deleteAtPosition() {
  if (line_.position >= line_.text.size()) return;
  const size_t oldLength = line_.text.size();
  line_.text.erase(line_.position, 1);
  redraw(line_.position, oldLength);
}

void LineEditor::moveLeft() {
  if (line_.position > 0) moveTo(line_.position - 1);
}

// At the end of the text Right types a blank.
void LineEditor::moveRight() {
  if (line_.position < line_.text.size()) {
    moveTo(line_.position + 1);
  } else {
    enterCharacters(" ");
  }
}

void LineEditor::moveTo(size_t position) {
  line_.position = position;
  placeCursorAt(position);
}

// Back over non-word characters, then over the word before them.
void LineEditor::moveWordLeft() {
  const std::string& text = line_.text;
  size_t p = line_.position;
  while (p > 0 && !isWordCharacter(text[p - 1])) --p;
  while (p > 0 && isWordCharacter(text[p - 1])) --p;
  moveTo(p);
}

// Over the rest of this word, then over the non-word characters up to the next word.
void LineEditor::moveWordRight() {
  const std::string& text = line_.text;
  size_t p = line_.position;
  while (p < text.size() && isWordCharacter(text[p])) ++p;
  while (p < text.size() && !isWordCharacter(text[p])) ++p;
  moveTo(p);
}

void LineEditor::cutAtPosition() {
  const size_t oldLength = line_.text.size();
  line_.text.resize(line_.position);
  redraw(line_.position, oldLength);
}

void LineEditor::clearText() {
  const size_t oldLength = line_.text.size();
  line_.text.clear();
  line_.position = 0;
  redraw(0, oldLength);
}

void LineEditor::enterTab() {
  enterCharacters(std::string(kTabWidth - line_.position % kTabWidth, kBlank));
}

void LineEditor::toggleKeyLabelLine() { console_.setKeyLabelLine(!console_.keyLabelLineOn()); }

void LineEditor::soundBell() { console_.putChar(kBellCode); }

// A cursor left in pending wrap moves onto the next row: a blank is put there (scrolling at
// the bottom) and the cursor steps back onto it.
void LineEditor::settlePendingWrap() {
  if (!echo_ || !console_.pendingWrap()) return;
  put(kBlank);
  console_.placeCursor(console_.cursorRow(), console_.cursorColumn() - 1);
}

// Writes the text again from the first changed character, blanks the cells that the text no
// longer covers, and takes the cursor back to the position.
void LineEditor::redraw(size_t from, size_t oldLength) {
  if (!echo_) return;
  placeCursorAt(from);
  for (size_t i = from; i < line_.text.size(); ++i) put(line_.text[i]);
  for (size_t i = line_.text.size(); i < oldLength; ++i) put(kBlank);
  placeCursorAt(line_.position);
}

// The cell of the character at index: the text runs on from the start cell over full rows.
void LineEditor::placeCursorAt(size_t index) {
  if (!echo_) return;
  const auto cellOf = [this](size_t i) {
    const size_t offset = static_cast<size_t>(line_.startColumn - 1) + i;
    return std::pair<int, int>(line_.startRow + static_cast<int>(offset / kScreenColumns),
                               static_cast<int>(offset % kScreenColumns) + 1);
  };
  const auto [row, column] = cellOf(index);
  if (index > 0 && index == line_.text.size() && column == 1) {
    // The text ends in column 80: after its last character the cursor is in pending wrap,
    // which is settled like at the start (and scrolls when that is the bottom row).
    const auto [lastRow, lastColumn] = cellOf(index - 1);
    console_.placeCursor(lastRow, lastColumn);
    put(static_cast<unsigned char>(line_.text.back()));
    settlePendingWrap();
    return;
  }
  console_.placeCursor(row, column);
}

// putChar, following the text when a character at the bottom scrolls it up.
void LineEditor::put(unsigned char code) {
  const bool scrolls = console_.pendingWrap() && console_.cursorRow() == kViewportBottomRow;
  console_.putChar(code);
  if (scrolls) --line_.startRow;
}

}  // namespace bandjobs
