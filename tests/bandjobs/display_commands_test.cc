/*
 * Checks the reader that splits the bytes of a terminal display into commands such as glyphs,
 * cursor moves and erasing. A table compares short byte strings with the commands expected of
 * them. A second test makes random changes to a Console, has TerminalDisplay turn it into frames
 * and replays their commands on a small model, which must then show the same cells and cursor. The
 * model keeps its state between frames, so each frame has to be applied, in order.
 */
#include "bandjobs/display_commands.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

#include "bandjobs/cp437.h"
#include "bandjobs/screen.h"
#include "bandjobs/terminal_display.h"

namespace bandjobs {
namespace {

using Kind = DisplayCommand::Kind;

// The other helpers start from this, so fields that do not belong to a kind keep their default
// values.
DisplayCommand plain(Kind kind) {
  DisplayCommand command;
  command.kind = kind;
  return command;
}
DisplayCommand glyphs(std::u16string text) {
  DisplayCommand command = plain(Kind::Glyphs);
  command.glyphs = std::move(text);
  return command;
}
DisplayCommand moveTo(int row, int column) {
  DisplayCommand command = plain(Kind::MoveTo);
  command.row = row;
  command.column = column;
  return command;
}
DisplayCommand shape(int n) {
  DisplayCommand command = plain(Kind::CursorShape);
  command.shape = n;
  return command;
}
DisplayCommand autoWrap(bool on) {
  DisplayCommand command = plain(Kind::AutoWrap);
  command.on = on;
  return command;
}

}  // namespace

// GoogleTest finds this printer by argument-dependent lookup, which does not look into the unnamed
// namespace. That is why the unnamed namespace is closed before it and opened again after it.
void PrintTo(const DisplayCommand& command, std::ostream* out) {
  *out << "{kind " << static_cast<int>(command.kind) << ", " << command.glyphs.size() << " glyphs, at "
       << command.row << ";" << command.column << ", shape " << command.shape << ", on " << command.on << "}";
}

namespace {

struct Case {
  const char* name;
  std::string bytes;
  std::vector<DisplayCommand> commands;
};

// ESC [ H without numbers means row 1, column 1. "[2J" after an arrow glyph is plain text, as no
// escape byte precedes it. In the malformed row each of the bytes C3, 80, E2 and 94 becomes a
// U+FFFD of its own, and the "(" between them survives. The literal "\x1b" "7a" is split because 7
// and a are hex digits and would join the escape.
const Case kCases[] = {
    {"first frame", "\x1b[?25l\x1b[?7l\x1b[H\x1b[2J\x1b[1;1H",
     {plain(Kind::HideCursor), autoWrap(false), moveTo(1, 1), plain(Kind::EraseDisplay), moveTo(1, 1)}},
    {"text at a place", "\x1b[3;5HAB\x1b[24;80H", {moveTo(3, 5), glyphs(u"AB"), moveTo(24, 80)}},
    {"UTF-8 glyphs", "\u2190[2J\u263A\u00E9", {glyphs(u"\u2190[2J\u263A\u00E9")}},
    {"cursor shapes and show", "\x1b[4 q\x1b[2 q\x1b[0 q\x1b[?25h",
     {shape(4), shape(2), shape(0), plain(Kind::ShowCursor)}},
    {"restore", "\x1b[0 q\x1b[?25h\x1b[?7h", {shape(0), plain(Kind::ShowCursor), autoWrap(true)}},
    {"bell between glyphs", "a\ab", {glyphs(u"a"), plain(Kind::Bell), glyphs(u"b")}},
    {"unknown sequences dropped whole", "\x1b[5mx\x1b[1;2;3Hy\x1b[?1049hz\x1b[Jw",
     {glyphs(u"xyzw")}},
    {"escape without a bracket", "\x1b" "7a", {glyphs(u"7a")}},
    {"sequence cut off at the end", "a\x1b[12;", {glyphs(u"a")}},
    {"malformed UTF-8", "\xC3(\x80\xE2\x94", {glyphs(u"\uFFFD(\uFFFD\uFFFD\uFFFD")}},
};

TEST(DisplayCommands, ReadsWhatTheDisplaySends) {
  for (const Case& c : kCases) {
    EXPECT_EQ(readDisplayCommands(c.bytes), c.commands) << c.name;
  }
}

// A console drawn through the commands only, as the Windows console is.
class CommandConsole {
 public:
  // Filled with question marks rather than blanks, so that a cell the first frame fails to set
  // does not pass for an erased one.
  CommandConsole() { cells_.fill(std::u16string(kScreenColumns, u'?')); }

  void apply(const std::string& bytes) {
    for (const DisplayCommand& command : readDisplayCommands(bytes)) {
      switch (command.kind) {
        case Kind::Glyphs:
          for (const char16_t glyph : command.glyphs) {
            // Past the last column a glyph is dropped while the column goes on counting, as on a
            // terminal with automatic wrap off. No glyph moves on to the next row by itself.
            if (column <= kScreenColumns) cells_[row - 1][column - 1] = glyph;
            ++column;
          }
          break;
        case Kind::MoveTo: row = command.row; column = command.column; break;
        case Kind::EraseDisplay: cells_.fill(std::u16string(kScreenColumns, u' ')); break;
        case Kind::ShowCursor: visible = true; break;
        case Kind::HideCursor: visible = false; break;
        // The bell, the cursor's shape and automatic wrap change nothing that the test compares.
        default: break;
      }
    }
  }

  // Rows and columns count from 1, as in the cursor commands.
  char16_t cell(int r, int c) const { return cells_[r - 1][c - 1]; }
  int row = 1;
  int column = 1;
  bool visible = true;

 private:
  std::array<std::u16string, kScreenRows> cells_;
};

// Whatever the screen operations, the console drawn through the commands shows the grid.
TEST(DisplayCommands, ConsoleDrawnThroughThemShowsTheGrid) {
  TerminalDisplay display(false);
  Console console(display, false);
  CommandConsole shown;
  // The fixed seed repeats the same operations in each run, so a failure can be reproduced.
  std::mt19937 random(11);
  for (int step = 0; step < 300; ++step) {
    switch (random() % 5) {
      case 0: console.putChar(static_cast<unsigned char>(random() % 256)); break;
      case 1: console.printText(std::string(random() % 100, static_cast<char>(random() % 256))); break;
      case 2: console.placeCursor(1 + random() % kScreenRows, 1 + random() % kScreenColumns); break;
      case 3: console.setKeyLabelLine(random() % 2 == 0); break;
      case 4: console.showCursor(static_cast<CursorShape>(random() % 3)); break;
    }
    // About one step in four draws a frame, so a frame often has to carry the changes of several
    // operations.
    if (random() % 4 != 0) continue;
    shown.apply(display.frame(console));
    for (int r = 1; r <= kScreenRows; ++r) {
      for (int c = 1; c <= kScreenColumns; ++c) {
        ASSERT_EQ(shown.cell(r, c), cp437CodePoint(console.cellAt(r, c))) << r << "," << c;
      }
    }
    ASSERT_EQ(shown.row, console.cursorRow());
    // The console's own column may lie beyond the last one, where the display's cursor cannot
    // follow, hence the clamp.
    ASSERT_EQ(shown.column, std::min(console.cursorColumn(), kScreenColumns));
    ASSERT_EQ(shown.visible, console.cursorShape() != CursorShape::Hidden);
  }
}

}  // namespace
}  // namespace bandjobs
