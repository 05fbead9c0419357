// The display's bytes (terminal_display.cc's VT100 subset and UTF-8 glyphs) read back as
// drawing commands, for a console that is drawn through calls instead of escape sequences.
// Only what the display sends is understood; any other sequence is dropped whole.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bandjobs {

struct DisplayCommand {
  enum class Kind { Glyphs, MoveTo, EraseDisplay, ShowCursor, HideCursor, CursorShape, AutoWrap, Bell };
  Kind kind = Kind::Glyphs;
  std::u16string glyphs;  // Glyphs: drawn from the cursor to the right
  int row = 1;            // MoveTo, counted from 1
  int column = 1;
  int shape = 0;          // CursorShape: the parameter of ESC [ n SP q
  bool on = false;        // AutoWrap

  bool operator==(const DisplayCommand&) const = default;
};

std::vector<DisplayCommand> readDisplayCommands(std::string_view bytes);

}  // namespace bandjobs
