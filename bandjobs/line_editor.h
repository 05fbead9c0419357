// The line editor of the numeric entry: one line of up to 255 characters typed and edited at
// the cursor, shown on the screen as it changes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "bandjobs/key_source.h"
#include "bandjobs/screen.h"

namespace bandjobs {

constexpr size_t kEntryLineMaxLength = 255;
// Typed characters are entered and drawn in batches of up to this many.
constexpr size_t kMaxPendingKeys = 16;

// One attempt's line.
struct EntryLine {
  std::string text;
  size_t position = 0;  // the cursor's place in the text: 0 is before the first character
  bool insertMode = false;
  std::string pendingKeys;  // typed characters not yet entered into the text
  int startRow = 1;         // the cell that shows the first character
  int startColumn = 1;
};

enum class LineEnd { Accepted, EndOfInput, Break };

class LineEditor {
 public:
  // echo: the line is drawn on the screen as it is typed.
  LineEditor(Console& console, KeySource& keys, bool echo);

  // Reads keys until Enter accepts the line, the input ends or a break is typed; in the last
  // two cases the cursor is left after the last character.
  LineEnd readLine();
  const EntryLine& line() const { return line_; }

  // What a key does to the line (the key table).
  enum class Action;

 private:

  std::optional<Key> waitForKey();
  void carryOut(Action action);

  // The editing verbs.
  void enterPendingKeys();
  void enterCharacters(std::string_view characters);
  void deleteBeforePosition();
  void deleteAtPosition();
  void moveLeft();
  void moveRight();
  void moveTo(size_t position);
  void moveWordLeft();
  void moveWordRight();
  void cutAtPosition();
  void clearText();
  void enterTab();
  void toggleKeyLabelLine();
  void soundBell();

  // The display.
  void settlePendingWrap();
  void redraw(size_t from, size_t oldLength);
  void placeCursorAt(size_t index);
  void put(unsigned char code);

  Console& console_;
  KeySource& keys_;
  bool echo_;
  EntryLine line_;
};

}  // namespace bandjobs
