/*
 * Feeds the bytes of display frames to a small terminal held in memory and compares the result
 * with the Console's grid, or checks a frame byte for byte. A frame holds only what changed since
 * the one before, so calling frame uses the change up, and a second call without new operations
 * returns nothing. Tests therefore draw once to get the setup bytes out of the way before they
 * look at a small change. The terminal size decides whether all rows, only 24 of them or a single
 * notice is drawn.
 */
#include "bandjobs/terminal_display.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

#include "bandjobs/cp437.h"

namespace bandjobs {
namespace {

// A terminal of 80 x 25 cells that understands what the display sends (and only that), with
// auto-wrap off: a glyph in the last column leaves the cursor there.
class VirtualTerminal {
 public:
  // The array starts with zeros, so the cells are set to blanks to compare equal to an empty grid.
  VirtualTerminal() { erase(); }

  // Each helper returns the index after what it consumed. Nothing is kept between calls, so a
  // sequence or glyph must not be split over two of them.
  void feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
      if (bytes[i] == '\x1b') {
        i = sequence(bytes, i);
      } else {
        i = glyph(bytes, i);
      }
    }
  }

  // Rows and columns count from 1, as in the cursor sequences.
  char32_t cell(int row, int column) const { return cells_[row - 1][column - 1]; }
  int row = 1;
  int column = 1;
  bool cursorVisible = true;
  std::string shape = "0";
  // Starts switched on, so drawing a glyph fails unless the display has switched it off first.
  bool autoWrap = true;

 private:
  void erase() {
    for (auto& r : cells_) r.fill(U' ');
  }

  // Reads one sequence starting at the escape byte: everything up to the first letter is the
  // parameters, and that letter selects the action. For ESC [ 3 ; 5 H the parameters are "3;5" and
  // the letter is H.
  size_t sequence(const std::string& bytes, size_t i) {
    EXPECT_EQ(bytes.at(i + 1), '[');
    size_t end = i + 2;
    while (end < bytes.size() && std::isalpha(static_cast<unsigned char>(bytes[end])) == 0) ++end;
    const std::string params = bytes.substr(i + 2, end - i - 2);
    EXPECT_LT(end, bytes.size()) << "a sequence without its final letter";
    // A sequence cut short gets a zero here and ends in the failure branch; the index returned
    // then lies past the end and stops the loop in feed.
    const char final = end < bytes.size() ? bytes[end] : '\0';
    if (final == 'H') {
      const auto semicolon = params.find(';');
      // Without parameters the sequence means row 1, column 1.
      row = params.empty() ? 1 : std::stoi(params.substr(0, semicolon));
      column = params.empty() ? 1 : std::stoi(params.substr(semicolon + 1));
    } else if (final == 'J') {
      // Erasing leaves the cursor where it is.
      EXPECT_EQ(params, "2");
      erase();
    } else if (final == 'q') {
      // The parameters end in a blank, as in "4 ", which is cut off.
      shape = params.substr(0, params.size() - 1);
    } else if (params == "?25" && (final == 'h' || final == 'l')) {
      cursorVisible = final == 'h';
    } else if (params == "?7" && (final == 'h' || final == 'l')) {
      autoWrap = final == 'h';
    } else {
      ADD_FAILURE() << "unexpected sequence " << params << final;
    }
    return end + 1;
  }

  // Decodes UTF-8 of up to three bytes, enough for the glyphs of code page 437. E2 86 90 gives 2,
  // then 0x86, then 0x2190, the left arrow.
  size_t glyph(const std::string& bytes, size_t i) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    EXPECT_GE(lead, 0x20) << "raw control byte reached the terminal";
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
    char32_t point = length == 1 ? lead : length == 2 ? lead & 0x1F : lead & 0x0F;
    for (int k = 1; k < length; ++k) point = (point << 6) | (bytes[i + k] & 0x3F);
    EXPECT_FALSE(autoWrap) << "drawn with auto-wrap on";
    cells_[row - 1][column - 1] = point;
    if (column < kScreenColumns) ++column;
    return i + length;
  }

  std::array<std::array<char32_t, kScreenColumns>, kScreenRows> cells_{};
};

// The display without a terminal behind it; the test sends its frames to a virtual one.
struct Mirror {
  // Must stay ahead of the console, which is constructed with a reference to it; members are
  // initialized in order of declaration.
  TerminalDisplay display{false};
  Console console{display, false};
  VirtualTerminal terminal;

  void draw() { terminal.feed(display.frame(console)); }

  // Valid only right after draw, as later operations are not on the terminal yet. The first wrong
  // cell ends the comparison, so a shifted screen does not give up to 2000 failures.
  void expectSameScreen() const {
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        ASSERT_EQ(terminal.cell(row, column), cp437CodePoint(console.cellAt(row, column)))
            << row << "," << column;
      }
    }
    EXPECT_EQ(terminal.row, console.cursorRow());
    // In pending wrap the grid's cursor is past the row, while the terminal's stays in column 80.
    EXPECT_EQ(terminal.column, std::min(console.cursorColumn(), kScreenColumns));
    EXPECT_EQ(terminal.cursorVisible, console.cursorShape() != CursorShape::Hidden);
  }
};

TEST(TerminalDisplay, FirstFrameErasesTheTerminalWithAutoWrapOffAndTheCursorHidden) {
  Mirror m;
  m.console.clearScreen();
  const std::string frame = m.display.frame(m.console);
  // No glyph is sent, since an erased terminal already matches a blank grid.
  EXPECT_EQ(frame, "\x1b[?25l\x1b[?7l\x1b[H\x1b[2J\x1b[1;1H");
  EXPECT_EQ(m.display.frame(m.console), "") << "nothing changed";
}

TEST(TerminalDisplay, FrameDrawsOnlyTheChangedCells) {
  Mirror m;
  m.draw();
  m.console.placeCursor(3, 5);
  m.console.printText("AB");
  EXPECT_EQ(m.display.frame(m.console), "\x1b[?25l\x1b[3;5HAB\x1b[3;7H");
}

// Code 0x1B has the left arrow as its glyph. Sent raw, it would have made the terminal erase its
// screen. Four cells are drawn and the bell takes none, so the cursor ends in column 5.
TEST(TerminalDisplay, EscapeInATextIsDrawnAsItsGlyph) {
  Mirror m;
  m.draw();
  m.console.placeCursor(2, 1);
  m.console.printText("\x1b[2J\x07");  // ESC [ 2 J BEL, shown as characters but the bell
  const std::string frame = m.display.frame(m.console);
  EXPECT_EQ(frame, "\x1b[?25l\x1b[2;1H\u2190[2J\x1b[2;5H");
}

TEST(TerminalDisplay, PendingWrapShowsTheCursorInColumn80) {
  Mirror m;
  m.console.placeCursor(2, 1);
  m.console.printText(std::string(kScreenColumns, 'x'));
  m.draw();
  EXPECT_EQ(m.terminal.row, 2);
  EXPECT_EQ(m.terminal.column, kScreenColumns);
}

// The shape is sent only when it changes, and before the cursor is shown again. A frame with the
// cursor hidden simply ends after the position.
TEST(TerminalDisplay, CursorShapes) {
  Mirror m;
  m.draw();
  m.console.showCursor(CursorShape::Underline);
  EXPECT_EQ(m.display.frame(m.console), "\x1b[?25l\x1b[1;1H\x1b[4 q\x1b[?25h");
  m.console.showCursor(CursorShape::LowerHalfBlock);
  EXPECT_EQ(m.display.frame(m.console), "\x1b[?25l\x1b[1;1H\x1b[2 q\x1b[?25h");
  m.console.placeCursor(2, 1);
  EXPECT_EQ(m.display.frame(m.console), "\x1b[?25l\x1b[2;1H\x1b[?25h") << "the shape stays";
  m.console.showCursor(CursorShape::Hidden);
  EXPECT_EQ(m.display.frame(m.console), "\x1b[?25l\x1b[2;1H");
}

TEST(TerminalDisplay, RestoreShowsTheCursorWithTheTerminalsShapeAndAutoWrapOn) {
  VirtualTerminal terminal;
  // The state is changed first, because a new VirtualTerminal already has the values expected
  // below.
  terminal.feed("\x1b[?7l\x1b[?25l\x1b[4 q");
  terminal.feed(std::string(TerminalDisplay::restoreBytes()));
  EXPECT_TRUE(terminal.cursorVisible);
  EXPECT_TRUE(terminal.autoWrap);
  EXPECT_EQ(terminal.shape, "0");
}

// The first two sizes miss the minimum by one column and by one row.
TEST(TerminalDisplay, ATooSmallTerminalShowsOneLineInPlaceOfTheScreen) {
  struct Case {
    terminal::DisplaySize size;
    const char* line = nullptr;
  } const cases[] = {
      {{79, 25}, "bandjobs needs a terminal of at least 80 x 24 characters; this one is 79 x 25."},
      {{80, 23}, "bandjobs needs a terminal of at least 80 x 24 characters; this one is 80 x 23."},
      {{40, 12}, "bandjobs needs a terminal of at least 80 x 24 characters; this one is 40 x 12."},
  };
  for (const Case& c : cases) {
    TerminalDisplay display(false, c.size);
    Console console(display, false);
    console.printLine("the dialog goes on");
    EXPECT_EQ(TerminalDisplay::tooSmallLine(c.size), c.line);
    // Erased, then the line with auto-wrap on, so that a narrow terminal shows it whole.
    EXPECT_EQ(display.frame(console), std::string("\x1b[?25l\x1b[H\x1b[2J\x1b[?7h") + c.line);
    console.printLine("unseen");
    EXPECT_EQ(display.frame(console), "") << "drawn once per size";
  }
}

TEST(TerminalDisplay, TheWholeScreenComesBackWhenTheWindowFits) {
  Mirror m;
  m.console.placeCursor(6, 1);
  m.console.printText("Number of cols [320] ? 64");
  // While the window is too small, the next character reaches only the grid. It must still appear
  // later, in column 26 after the 25 characters of the prompt.
  m.display.redrawWhole(m.console, {60, 20});
  m.console.printText("0");
  m.display.redrawWhole(m.console, {80, 25});
  m.draw();
  EXPECT_EQ(m.terminal.cell(6, 26), U'0');
  m.expectSameScreen();
}

TEST(TerminalDisplay, RedrawWholeDrawsEveryCellAgainAfterTheTerminalLostThem) {
  Mirror m;
  m.console.placeCursor(3, 1);
  m.console.printText("kept in the model");
  m.console.showCursor(CursorShape::Underline);
  m.draw();
  // The display does not learn of this loss: without redrawWhole the next frame would find no
  // change and leave the terminal blank.
  m.terminal.feed("\x1b[2J" + std::string(TerminalDisplay::restoreBytes()));  // a shell drew
  m.display.redrawWhole(m.console, {80, 25});
  m.draw();
  m.expectSameScreen();
  EXPECT_FALSE(m.terminal.autoWrap);
  EXPECT_EQ(m.terminal.shape, "4");
}

// A terminal of 24 rows would put a position on row 25 onto its last row, and the labels would
// overwrite row 24. The search is for 10 because single digits also occur in the cursor sequences.
TEST(TerminalDisplay, ATerminalOf24RowsIsSparedTheKeyLabelRow) {
  TerminalDisplay display(false, {80, 24});
  Console console(display, false);
  console.setKeyLabelLine(true);
  console.placeCursor(24, 1);
  console.printText("row 24");
  const std::string frame = display.frame(console);
  EXPECT_NE(frame.find("\x1b[24;1Hrow 24"), std::string::npos);
  EXPECT_EQ(frame.find("\x1b[25;"), std::string::npos) << "row 25 drawn";
  EXPECT_EQ(frame.find("10"), std::string::npos) << "key labels drawn";
}

// Whatever the operations, the terminal shows what the grid holds, cell for cell.
TEST(TerminalDisplay, TerminalShowsExactlyTheGridAfterAnyOperations) {
  Mirror m;
  // A fixed seed lets a failure be repeated.
  std::mt19937 random(7);
  for (int step = 0; step < 400; ++step) {
    switch (random() % 6) {
      case 0: m.console.putChar(static_cast<unsigned char>(random() % 256)); break;
      case 1: m.console.printText(std::string(random() % 120, static_cast<char>('a' + random() % 26))); break;
      case 2: m.console.printLine("line " + std::to_string(step)); break;
      case 3: m.console.placeCursor(1 + random() % kScreenRows, 1 + random() % kScreenColumns); break;
      case 4: m.console.setKeyLabelLine(random() % 2 == 0); break;
      case 5: m.console.showCursor(static_cast<CursorShape>(random() % 3)); break;
    }
    // Drawing after only about a third of the steps makes one frame cover several operations,
    // including scrolls on top of changed cells.
    if (random() % 3 == 0) {
      m.draw();
      m.expectSameScreen();
      // A fatal failure leaves only expectSameScreen, so the loop has to stop itself.
      if (HasFatalFailure()) return;
    }
  }
  // Covers the steps since the last draw in the loop.
  m.draw();
  m.expectSameScreen();
}

}  // namespace
}  // namespace bandjobs
