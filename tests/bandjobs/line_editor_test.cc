/*
 * Runs a LineEditor over scripted keys and checks the line it leaves as well as the screen.
 * EntryScreen or a bare Console fixes the place where typing starts, ScriptedKeys hands out the
 * keys, and readLine works through them until Enter, Ctrl-C or the end of the keys. The tests read
 * the result from line() and the console after it returns; onWait and FrameCounter show what the
 * screen held in between. The cursor has to be placed before readLine, because the line starts
 * there. Rows and columns count from 1, positions in the text from 0.
 */
#include "bandjobs/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/recording_console_output.h"
#include "support/scripted_keys.h"

namespace bandjobs {
namespace {

using namespace keys;
using testing::kPause;
using testing::keySequence;
using testing::RecordingConsoleOutput;
using testing::screenRow;
using testing::ScriptedKeys;

// The question fills columns 1 to 20, column 21 stays blank and "? " takes 22 and 23. These 23
// cells put the first typed character in column 24.
const std::string kQuestion = "Number of cols [320] ? ";
constexpr int kEntryRow = 6;
constexpr int kTypingColumn = 24;

// The width question of the dialog with its "? ", the cursor where typing begins.
struct EntryScreen {
  RecordingConsoleOutput output;
  // Declared after output, which it is constructed with; members are built in the order of their
  // declaration.
  Console console{output, false};

  EntryScreen() {
    console.placeCursor(kEntryRow, 1);
    console.printText("Number of cols [320]");
    console.placeCursor(kEntryRow, 22);
    console.writeStandardText("? ");
  }
};

struct EditCase {
  const char* name;
  std::vector<Key> keys;  // each ends with Enter
  std::string text;
  // Offset in the text, equal to text.size() when the cursor stands after the last character.
  size_t position;
  // Counted over the whole key sequence, so a case that leaves it out expects no sound from any of
  // its keys.
  int bells = 0;
};

// The expected text and position together show where a key went. In "ab  cd-ef" the words start at
// 0, 4 and 7: Ctrl-Left from the end goes to 7, X leaves "ab  cd-Xf" with the position at 8, two
// more Ctrl-Left go to 7 and 4, and Y ends at 5. Blanks and the hyphen both separate words. Tab
// goes on to the next multiple of 8, so from 9 it adds 7 blanks and stops at 16. The bell case has
// 20 refused keys between "1" and "2", hence 20 bells.
const std::vector<EditCase> kEditCases = {
    {"overwrite at Home", keySequence({"123", kHome, "9", kEnter}), "923", 1},
    {"insert after Home", keySequence({"123", kHome, kInsert, "9", kEnter}), "9123", 1},
    {"Home ends insert mode", keySequence({"123", kInsert, kHome, "9", kEnter}), "923", 1},
    {"Backspace at position 0", keySequence({"12", kHome, kBackspace, kEnter}), "2", 0},
    {"Backspace in the middle", keySequence({"123", kLeft, kBackspace, kEnter}), "13", 1},
    {"Right at the end types a blank", keySequence({"12", kRight, kEnter}), "12 ", 3},
    {"Right ends insert mode", keySequence({"12", kHome, kInsert, kRight, "9", kEnter}), "19", 2},
    {"Left at position 0", keySequence({"1", kLeft, kLeft, "9", kEnter}), "9", 1},
    {"Del at the position and at the end",
     keySequence({"123", kHome, kDelete, kEnd, kDelete, kEnter}), "23", 2},
    {"Esc empties the line", keySequence({"123", kEsc, kEnter}), "", 0},
    {"Esc then typing", keySequence({"123", kHome, kInsert, kEsc, "4", "5", kEnter}), "45", 2},
    {"Ctrl-End cuts at the position",
     keySequence({"12345", kHome, kRight, kRight, kCtrlEnd, kEnter}), "12", 2},
    {"Tab from 0 and from 1", keySequence({kTab, "1", kTab, kEnter}), "        1       ", 16},
    {"Tab inserts in insert mode",
     keySequence({"12", kHome, kInsert, kTab, kEnter}), "        12", 8},
    {"Ctrl-Left over a word and the blanks before it",
     keySequence({"ab  cd-ef", kCtrlLeft, "X", kCtrlLeft, kCtrlLeft, "Y", kEnter}),
     "ab  Yd-Xf", 5},
    {"Ctrl-Left to the start", keySequence({"  ab", kCtrlLeft, kCtrlLeft, "X", kEnter}),
     "X ab", 1},
    {"Ctrl-Right over a word and what follows it",
     keySequence({"ab  cd-ef", kHome, kCtrlRight, "X", kCtrlRight, "Y", kCtrlRight, "Z", kEnter}),
     "ab  Xd-YfZ", 10},
    {"Ctrl-Right at the end stays", keySequence({"ab", kCtrlRight, "c", kEnter}), "abc", 3},
    {"Ctrl keys of the editing keys",
     keySequence({"abc", kCtrlK, "X", kCtrlN, kCtrlRightBracket, kCtrlR, "Y", kCtrlBackslash,
                  kEnter}),
     "XbYc", 4},
    {"Ctrl-B, Ctrl-F, Ctrl-E and Ctrl-U",
     keySequence({"ab cd", kCtrlB, kCtrlE, "x", kCtrlU, "12 34", kCtrlB, kCtrlB, kCtrlF, kCtrlE,
                  kEnter}),
     "12 ", 3},
    {"Ctrl-J ends insert mode", keySequence({"12", kHome, kInsert, kCtrlJ, "9", kEnter}), "92", 1},
    {"character Ctrl keys and codes above 127",
     keySequence({"\x01\x04\x0f\x10\x11\x13\x16\x1a", kDeleteCharacter, "\xe9", kEnter}),
     "\x01\x04\x0f\x10\x11\x13\x16\x1a\x7f\xe9", 10},
    {"keys that sound the bell",
     keySequence({"1", kUp, kDown, kPageUp, kPageDown, kCtrlHome, kCtrlPageUp, kCtrlPageDown,
                  kShiftTab, kCtrlSpace, kCtrlG, kCtrlL, kCtrlCaret, kCtrlUnderscore,
                  altKey('a'), altKey('0'), altKey('-'), altKey('='),
                  functionKey(kShiftF1, 1), functionKey(kCtrlF1, 12), functionKey(kAltF1, 11),
                  "2", kEnter}),
     "12", 2, 20},
    {"F1 to F12 are ignored without a sound",
     keySequence({"1", functionKey(kF1, 1), functionKey(kF1, 11), functionKey(kF1, 12), "2",
                  kEnter}),
     "12", 2},
};

// Each case gets a new screen, key source and editor, so neither bells nor insert mode carry over
// from the case before.
TEST(LineEditor, CarriesOutTheKeyTable) {
  for (const auto& c : kEditCases) {
    SCOPED_TRACE(c.name);
    EntryScreen screen;
    ScriptedKeys keys(c.keys);
    LineEditor editor(screen.console, keys, true);
    EXPECT_EQ(editor.readLine(), LineEnd::Accepted);
    EXPECT_EQ(editor.line().text, c.text);
    EXPECT_EQ(editor.line().position, c.position);
    // Holds also for "insert after Home", where insert mode is still on when Enter comes:
    // accepting the line ends the mode.
    EXPECT_FALSE(editor.line().insertMode);
    EXPECT_EQ(screen.console.rowText(kEntryRow), screenRow(kQuestion + c.text));
    EXPECT_EQ(screen.console.cursorRow(), kEntryRow);
    // Enter leaves the cursor at the editing position, not at the end of the text. After
    // "overwrite at Home" it is in column 25, with two more characters to its right.
    EXPECT_EQ(screen.console.cursorColumn(), kTypingColumn + static_cast<int>(c.position));
    EXPECT_EQ(screen.output.bells, c.bells);
    EXPECT_EQ(keys.keysLeft(), 0u);
  }
}

// The row is compared at full width, so a digit left behind from "12345" would show even though
// the line itself is already empty.
TEST(LineEditor, EscBlanksTheCellsOfTheOldText) {
  EntryScreen screen;
  ScriptedKeys keys(keySequence({"12345", kEsc, kEnter}));
  LineEditor editor(screen.console, keys, true);
  editor.readLine();
  EXPECT_EQ(screen.console.rowText(kEntryRow), screenRow(kQuestion));
  EXPECT_EQ(screen.console.cursorColumn(), kTypingColumn);
}

// The pause gets the 255 characters entered before "y" arrives. Characters are entered in groups
// of 16, all or none, and 255 is 15 x 16 + 15: without the pause "y" would be the 16th of the last
// group, and the 15 characters before it would be refused with it.
TEST(LineEditor, AFullLineRefusesAnotherCharacterWithTheBell) {
  const std::string full(kEntryLineMaxLength, 'x');
  for (const bool insert : {false, true}) {
    EntryScreen screen;
    ScriptedKeys keys(insert ? keySequence({full.c_str(), kPause, kHome, kInsert, "y", kEnter})
                             : keySequence({full.c_str(), kPause, "y", kRight, kTab, kEnter}));
    LineEditor editor(screen.console, keys, true);
    editor.readLine();
    EXPECT_EQ(editor.line().text, full);
    EXPECT_EQ(editor.line().position, insert ? 0u : kEntryLineMaxLength);
    // At the end of a full line "y", the blank typed by Right and the blanks of Tab would each
    // lengthen it, which gives three bells. Tab sounds one bell, not one for each blank.
    EXPECT_EQ(screen.output.bells, insert ? 1 : 3);
    // 57 characters on the entry's row, two full rows, 38 on the last one.
    EXPECT_EQ(screen.console.rowText(kEntryRow), kQuestion + std::string(57, 'x'));
    EXPECT_EQ(screen.console.rowText(kEntryRow + 1), std::string(kScreenColumns, 'x'));
    EXPECT_EQ(screen.console.rowText(kEntryRow + 2), std::string(kScreenColumns, 'x'));
    EXPECT_EQ(screen.console.rowText(kEntryRow + 3), screenRow(std::string(38, 'x')));
    EXPECT_EQ(screen.console.cursorRow(), insert ? kEntryRow : kEntryRow + 3);
    // Position 255 lies after the 38 characters of the last row, in column 39. With insert, Home
    // has taken the cursor back to where the line starts.
    EXPECT_EQ(screen.console.cursorColumn(), insert ? kTypingColumn : 39);
  }
  // Overwriting inside the full line is no growth.
  EntryScreen screen;
  ScriptedKeys keys(keySequence({full.c_str(), kPause, kHome, "y", kEnter}));
  LineEditor editor(screen.console, keys, true);
  editor.readLine();
  EXPECT_EQ(editor.line().text, "y" + full.substr(1));
  EXPECT_EQ(screen.output.bells, 0);
}

// The first batch would make 250 + 10 = 260 characters. Five of them would still fit in 255, but
// the batch is refused as a whole and with a single bell. The second makes exactly 255.
TEST(LineEditor, PendingKeysAreEnteredAllOrNone) {
  const std::string nearlyFull(250, 'x');
  // One batch of ten that does not fit: none of it; then a batch of five that does.
  EntryScreen screen;
  ScriptedKeys keys(keySequence({nearlyFull.c_str(), kPause, "0123456789", kPause, "01234",
                                 kEnter}));
  LineEditor editor(screen.console, keys, true);
  editor.readLine();
  EXPECT_EQ(editor.line().text, nearlyFull + "01234");
  EXPECT_EQ(screen.output.bells, 1);
}

TEST(LineEditor, TypedCharactersAreDrawnInBatchesOfSixteen) {
  EntryScreen screen;
  std::vector<std::string> drawn;
  // 20 characters typed ahead: the first 16 are entered together, the other 4 before Enter.
  ScriptedKeys keys(keySequence({"abcdefghijklmnopqrst", kEnter}));
  // Runs before each key is handed out, so drawn[i] is the screen after i keys were read. The
  // substring covers columns 24 to 43, one for each of the 20 characters.
  keys.onWait = [&] { drawn.push_back(screen.console.rowText(kEntryRow).substr(23, 20)); };
  LineEditor editor(screen.console, keys, true);
  editor.readLine();
  // One wait for each of the 20 characters and one for Enter.
  ASSERT_EQ(drawn.size(), 21u);
  EXPECT_EQ(drawn[16], "abcdefghijklmnop    ");
  EXPECT_EQ(drawn[15], std::string(20, ' '));
  // The last four characters are still pending when the editor waits for Enter; they appear when
  // Enter is handled, before readLine returns.
  EXPECT_EQ(drawn[20], "abcdefghijklmnop    ");
  EXPECT_EQ(screen.console.rowText(kEntryRow).substr(23, 20), "abcdefghijklmnopqrst");
}

// Counts the refreshes that find the grid changed: what a display has to draw.
class FrameCounter : public RecordingConsoleOutput {
 public:
  // Compares the text of the whole grid with that of the refresh before. A refresh that merely
  // moves the cursor or changes its shape is not counted.
  void refresh(const Console& console) override {
    std::string rows;
    for (int row = 1; row <= kScreenRows; ++row) rows += console.rowText(row);
    if (rows != lastRows_) ++framesDrawn;
    lastRows_ = rows;
  }
  int framesDrawn = 0;

 private:
  // Starts empty, so the first refresh counts as a change even when the screen is blank.
  std::string lastRows_;
};

TEST(LineEditor, TypedAheadCharactersReachTheDisplayOncePerBatch) {
  FrameCounter output;
  Console console(output, false);
  console.placeCursor(kEntryRow, kTypingColumn);
  // Takes refreshes made during the set-up out of the count; lastRows_ keeps the grid they saw.
  output.framesDrawn = 0;
  ScriptedKeys keys(keySequence({"abcdefghijklmnopqrst", kEnter}));
  LineEditor editor(console, keys, true);
  editor.readLine();
  EXPECT_EQ(editor.line().text, "abcdefghijklmnopqrst");
  EXPECT_EQ(output.framesDrawn, 2);  // 16 characters, then the other 4
}

TEST(LineEditor, CursorShowsTheModeWhileWaitingAndIsHiddenAfter) {
  EntryScreen screen;
  std::vector<CursorShape> shapes;
  ScriptedKeys keys(keySequence({"1", kInsert, "2", kHome, kEnter}));
  keys.onWait = [&] { shapes.push_back(screen.console.cursorShape()); };
  LineEditor editor(screen.console, keys, true);
  editor.readLine();
  // One shape for each wait: before "1" and before Insert the underline, before "2" and before
  // Home the half block, and before Enter the underline again, because Home ended insert mode.
  EXPECT_EQ(shapes, (std::vector<CursorShape>{CursorShape::Underline, CursorShape::Underline,
                                              CursorShape::LowerHalfBlock,
                                              CursorShape::LowerHalfBlock,
                                              CursorShape::Underline}));
  EXPECT_EQ(screen.console.cursorShape(), CursorShape::Hidden);
}

TEST(LineEditor, CtrlTSwitchesTheKeyLabelLineAndTheCursorStays) {
  EntryScreen screen;
  ScriptedKeys keys(keySequence({"12", kCtrlT, kPause, kEnter}));
  keys.onWait = [&] {
    // The waits before Ctrl-T find the label line off and check nothing. The expectation after
    // readLine makes sure that it did come on.
    if (screen.console.keyLabelLineOn()) {
      EXPECT_EQ(screen.console.rowText(kKeyLabelRow).substr(0, 24), "1       2       3       ");
      EXPECT_EQ(screen.console.cursorColumn(), kTypingColumn + 2);
    }
  };
  LineEditor editor(screen.console, keys, true);
  editor.readLine();
  EXPECT_TRUE(screen.console.keyLabelLineOn());
  // A second editor on the same console switches the line off again, so the setting lives in the
  // console and outlasts the editor that changed it.
  ScriptedKeys again(keySequence({kCtrlT, kEnter}));
  LineEditor(screen.console, again, true).readLine();
  EXPECT_FALSE(screen.console.keyLabelLineOn());
  EXPECT_EQ(screen.console.rowText(kKeyLabelRow), screenRow(""));
}

// Columns 75 to 80 take "123456" and the next row "7890". Five times Left goes from position 10 to
// 5, the cell in column 80, so the cursor has to cross from row 7 back to row 6.
TEST(LineEditor, ALongLineWrapsAndLeftGoesBackOverTheRowEnd) {
  RecordingConsoleOutput output;
  Console console(output, false);
  console.placeCursor(6, 75);
  ScriptedKeys keys(keySequence({"1234567890", kLeft, kLeft, kLeft, kLeft, kLeft, "X", kEnter}));
  LineEditor editor(console, keys, true);
  editor.readLine();
  EXPECT_EQ(editor.line().text, "12345X7890");
  EXPECT_EQ(console.rowText(6).substr(74), "12345X");
  EXPECT_EQ(console.rowText(7), screenRow("7890"));
  // The cursor after the X, which is column 1 of the next row.
  EXPECT_EQ(console.cursorRow(), 7);
  EXPECT_EQ(console.cursorColumn(), 1);
}

// The two characters fill columns 79 and 80. The position after them is column 1 of row 7, and the
// cursor moves there although no character has been typed on that row.
TEST(LineEditor, ALineReachingColumn80SettlesTheCursorOnTheNextRow) {
  RecordingConsoleOutput output;
  Console console(output, false);
  console.placeCursor(7, 1);
  console.printText("Number of rows [200]");
  console.placeCursor(6, 79);
  ScriptedKeys keys(keySequence({"12", kEnter}));
  LineEditor editor(console, keys, true);
  editor.readLine();
  EXPECT_EQ(console.rowText(6).substr(78), "12");
  // The settled cursor stands on a blank put over row 7's first cell.
  EXPECT_EQ(console.rowText(7), screenRow(" umber of rows [200]"));
  EXPECT_EQ(console.cursorRow(), 7);
  EXPECT_EQ(console.cursorColumn(), 1);
}

// Ten characters fit in columns 71 to 80 of row 24 and the other ten need a new row, so the screen
// scrolls by one and the line now starts on row 23. Home and "Z" show that the editor follows its
// moved start, and Backspace after End shortens the part on row 24.
TEST(LineEditor, ALineOnTheBottomRowScrollsTheScreenAndFollowsIt) {
  RecordingConsoleOutput output;
  Console console(output, false);
  console.placeCursor(1, 1);
  console.printText("top");
  console.placeCursor(24, 71);
  ScriptedKeys keys(keySequence({"abcdefghijklmnopqrst", kHome, "Z", kEnd, kBackspace, kEnter}));
  LineEditor editor(console, keys, true);
  editor.readLine();
  EXPECT_EQ(editor.line().text, "Zbcdefghijklmnopqrs");
  EXPECT_EQ(console.rowText(1), screenRow(""));
  EXPECT_EQ(console.rowText(23).substr(70), "Zbcdefghij");
  EXPECT_EQ(console.rowText(24), screenRow("klmnopqrs"));
  EXPECT_EQ(console.cursorRow(), 24);
  EXPECT_EQ(console.cursorColumn(), 10);
}

// "? " fills columns 79 and 80, which leaves the wrap to the next row pending. The line must take
// row 7, column 1 as its start, or "5" would overwrite the blank after the question mark.
TEST(LineEditor, StartsOnTheNextRowWhenTheCursorIsInPendingWrap) {
  RecordingConsoleOutput output;
  Console console(output, false);
  console.placeCursor(7, 1);
  console.printText("Number of rows [200]");
  console.placeCursor(6, 79);
  console.writeStandardText("? ");
  ScriptedKeys keys(keySequence({"5", kEnter}));
  LineEditor editor(console, keys, true);
  editor.readLine();
  EXPECT_EQ(console.rowText(6).substr(78), "? ");
  EXPECT_EQ(console.rowText(7), screenRow("5umber of rows [200]"));
  EXPECT_EQ(editor.line().startRow, 7);
  EXPECT_EQ(editor.line().startColumn, 1);
}

TEST(LineEditor, EndOfInputAndBreakLeaveTheCursorAfterTheText) {
  // Both elements need the same type for the braced list to be deduced, hence the cast. With
  // kPause as the last element the keys run out, which readLine reports as the end of the input.
  for (const Key last : {kPause, static_cast<Key>(kCtrlC)}) {
    EntryScreen screen;
    ScriptedKeys keys(keySequence({"123", kHome, kPause, last}));
    LineEditor editor(screen.console, keys, true);
    EXPECT_EQ(editor.readLine(), last == kCtrlC ? LineEnd::Break : LineEnd::EndOfInput);
    EXPECT_EQ(editor.line().text, "123");
    // Home had set the position to 0, yet the cursor ends in column 27, after "123". Enter would
    // have left it at the position.
    EXPECT_EQ(screen.console.cursorColumn(), kTypingColumn + 3);
  }
}

// "12" is still pending when Ctrl-C arrives and is entered and drawn before the return. "34" comes
// after the break and does not reach the line.
TEST(LineEditor, BreakEntersThePendingKeysFirst) {
  EntryScreen screen;
  ScriptedKeys keys(keySequence({"12", kCtrlC, "34"}));
  LineEditor editor(screen.console, keys, true);
  EXPECT_EQ(editor.readLine(), LineEnd::Break);
  EXPECT_EQ(editor.line().text, "12");
  EXPECT_EQ(screen.console.rowText(kEntryRow), screenRow(kQuestion + "12"));
}

// Editing works as usual and gives "923"; neither the row nor the cursor column shows any of it.
TEST(LineEditor, WithoutEchoTheScreenStaysAsItIs) {
  EntryScreen screen;
  const std::string before = screen.console.rowText(kEntryRow);
  ScriptedKeys keys(keySequence({"123", kHome, "9", kEnter}), false);
  LineEditor editor(screen.console, keys, false);
  editor.readLine();
  EXPECT_EQ(editor.line().text, "923");
  EXPECT_EQ(screen.console.rowText(kEntryRow), before);
  EXPECT_EQ(screen.console.cursorColumn(), kTypingColumn);
}

}  // namespace
}  // namespace bandjobs
