/*
 * Drives a Console against an output that only counts and records, then reads back the grid, the
 * cursor and the bytes written. The second constructor argument selects the path: with false, text
 * lands in the grid; with true, it goes to standard output, while cursor moves and clearing still
 * act on the grid. Tables hold the cases for the grid, the control codes and the positions off the
 * screen, and the last of these need a child process because a bad position ends the run. The
 * closing tests cover writeConsoleOutput, which treats carriage return and line feed as two
 * separate movements.
 */
#include "bandjobs/screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bandjobs/run_end.h"
#include "support/death_output.h"

namespace bandjobs {
namespace {

// Declared before the Console in each test, so that it outlives the object that writes to it.
class RecordingOutput : public ConsoleOutput {
 public:
  void refresh(const Console&) override { ++refreshes; }
  void bell() override { ++bells; }
  // Appends across calls, so a line end inserted between two texts shows up at its exact place in
  // the stream.
  void writeStandardOutput(std::string_view bytes) override { standardOutput += bytes; }

  int refreshes = 0;
  int bells = 0;
  std::string standardOutput;
};

// Rows are read back at full width, so an expected text must be filled up with blanks. An empty
// text stands for a blank row. A text longer than the row would be cut here, so expected texts
// have to fit.
std::string padded(std::string text) {
  text.resize(kScreenColumns, ' ');
  return text;
}

const std::string kBlankRow(kScreenColumns, ' ');

// Marks a row with its number so that scrolls and overwrites show.
void fillRow(Console& console, int row, char mark) {
  // The text fills the row exactly and leaves the cursor in pending wrap, so even row 24 can be
  // filled without a scroll. The cursor is moved, and callers that care about it must place it
  // again afterwards.
  console.placeCursor(row, 1);
  console.printText(std::string(kScreenColumns, mark));
}

// One run of operations on a cleared screen and the state it must leave. The expected column may
// be kPendingWrapColumn, which means that the row is full and the line end has not happened yet.
struct GridCase {
  const char* name;
  std::function<void(Console&)> act;
  int cursorRow;
  int cursorColumn;
  // Rows that are not listed go unchecked, so a case must name each row where a stray scroll or
  // wrap would show.
  std::vector<std::pair<int, std::string>> rows;  // rows that must hold exactly this text
};

class GridTest : public testing::TestWithParam<GridCase> {};

TEST_P(GridTest, LeavesGridAndCursor) {
  const GridCase& c = GetParam();
  RecordingOutput output;
  Console console(output, false);
  // Starts each case from blank rows with the cursor at row 1, column 1.
  console.clearScreen();
  c.act(console);
  EXPECT_EQ(console.cursorRow(), c.cursorRow);
  EXPECT_EQ(console.cursorColumn(), c.cursorColumn);
  for (const auto& [row, text] : c.rows) EXPECT_EQ(console.rowText(row), padded(text)) << "row " << row;
}

// Must stay above the case table: objects in one source file are initialized in order of
// definition, and the table copies this string into its expected rows.
const std::string k80(kScreenColumns, 'a');

const GridCase kGridCases[] = {
    {"PrintLineOf80AtColumn1TakesOneRow",
     [](Console& c) { c.placeCursor(3, 1); c.printLine(k80); }, 4, 1, {{3, k80}, {4, ""}}},
    {"PrintTextOf81WrapsThe81stToTheNextRow",
     [](Console& c) { c.placeCursor(3, 1); c.printText(k80 + "b"); }, 4, 2, {{3, k80}, {4, "b"}}},
    {"PrintTextThatDoesNotFitStartsOnTheNextRow",
     [](Console& c) { c.placeCursor(3, 75); c.printText("0123456789"); }, 4, 11,
     {{3, ""}, {4, "0123456789"}}},
    {"PrintTextThatFitsExactlyStaysOnTheRow",
     [](Console& c) { c.placeCursor(3, 71); c.printText("0123456789"); }, 3, kPendingWrapColumn,
     {{3, std::string(70, ' ') + "0123456789"}, {4, ""}}},
    {"EightyBlanksThenMoveCursorEndsPendingWrapWithoutScroll",
     [](Console& c) {
       // Rows 8 and 24 are the witnesses: a scroll would lift the y marks to row 7 and the z marks
       // to row 23.
       fillRow(c, 7, 'x');
       fillRow(c, 8, 'y');
       fillRow(c, 24, 'z');
       c.moveCursor(7, 1);
       c.printText(std::string(kScreenColumns, ' '));
       EXPECT_TRUE(c.pendingWrap());
       // Moving away drops the pending wrap. If it were carried out instead, the cursor would
       // first go on to row 8.
       c.moveCursor(2, 5);
     },
     2, 5, {{7, ""}, {8, std::string(80, 'y')}, {24, std::string(80, 'z')}}},
    {"LineEndOnRow24ScrollsTheViewportAndKeepsRow25",
     [](Console& c) {
       // One scroll moves the marks of row 2 to row 1 and those of row 24 to row 23. Row 25 lies
       // outside the scrolled area and keeps its text.
       fillRow(c, 1, '1');
       fillRow(c, 2, '2');
       fillRow(c, 24, 'z');
       c.placeCursor(25, 1);
       c.printText("row 25");
       c.placeCursor(24, 1);
       c.printLine("");
     },
     24, 1, {{1, std::string(80, '2')}, {23, std::string(80, 'z')}, {24, ""}, {25, "row 25"}}},
    {"LineEndOnRow25ScrollsTheViewportAndGoesToRow24",
     [](Console& c) {
       // The mark on row 1 exists only to show the scroll: it is gone afterwards, while the text
       // on row 25 remains.
       fillRow(c, 1, '1');
       c.placeCursor(25, 1);
       c.printLine("keep");
     },
     24, 1, {{1, ""}, {25, "keep"}}},
    {"QuestionMarkAtColumn79LeavesPendingWrapAndTheNextCharacterWraps",
     [](Console& c) {
       // The question mark takes column 79 and the blank column 80. The row is then full, and the
       // 5 lands on row 7, column 1, with the cursor after it in column 2.
       c.placeCursor(6, 79);
       c.writeStandardText("? ");
       EXPECT_TRUE(c.pendingWrap());
       c.putChar('5');
     },
     7, 2, {{6, std::string(78, ' ') + "? "}, {7, "5"}}},
    {"LineEndFromPendingWrapMovesOneRowOnly",
     [](Console& c) { c.placeCursor(3, 1); c.printLine(k80); c.printLine("next"); }, 5, 1,
     {{3, k80}, {4, "next"}, {5, ""}}},
    {"PrintTextFromPendingWrapStartsOnTheNextRow",
     [](Console& c) { c.placeCursor(3, 1); c.printText(k80); c.printText("b"); }, 4, 2,
     {{4, "b"}}},
    {"TextWithALineEndGoesThroughPutChar",
     [](Console& c) { c.placeCursor(3, 5); c.printText("ab\rcd"); }, 4, 3,
     {{3, "    ab"}, {4, "cd"}}},
    {"LongTextWrapsAndScrollsAtTheBottom",
     [](Console& c) {
       // The 80 letters fill row 24. The first b forces the wrap, which scrolls them to row 23,
       // and the two b's leave the cursor in column 3.
       fillRow(c, 1, '1');
       c.placeCursor(24, 1);
       c.printText(k80 + "bb");
     },
     24, 3, {{1, ""}, {23, k80}, {24, "bb"}}},
    {"EmptyTextDoesNothing",
     [](Console& c) { c.placeCursor(3, 79); c.printText(""); }, 3, 79, {{3, ""}, {4, ""}}},
    {"ClearScreenBlanksEveryRowAndHomesTheCursor",
     [](Console& c) {
       // The key label line is off here, so clearing includes row 25.
       fillRow(c, 5, 'x');
       fillRow(c, 25, 'y');
       c.clearScreen();
     },
     1, 1, {{5, ""}, {25, ""}}},
};

// The case names become part of the test names, so they must be unique and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Screen, GridTest, testing::ValuesIn(kGridCases),
                         [](const testing::TestParamInfo<GridCase>& info) { return info.param.name; });

struct ControlCodeCase {
  const char* name;
  unsigned char code;
  int fromRow;
  int fromColumn;
  int toRow;
  int toColumn;
};

class ControlCodeTest : public testing::TestWithParam<ControlCodeCase> {};

// Row 1 is filled as a witness before the cursor is placed, because filling it moves the cursor.
TEST_P(ControlCodeTest, MovesTheCursor) {
  const ControlCodeCase& c = GetParam();
  RecordingOutput output;
  Console console(output, false);
  console.clearScreen();
  fillRow(console, 1, '1');
  console.placeCursor(c.fromRow, c.fromColumn);
  console.putChar(c.code);
  EXPECT_EQ(console.cursorRow(), c.toRow);
  EXPECT_EQ(console.cursorColumn(), c.toColumn);
  EXPECT_EQ(console.rowText(1), std::string(80, '1')) << "no code of this table scrolls";
}

// Tab stops lie at columns 1, 9, 17 and so on up to 73. From 2 the next is 9, from 9 it is 17, and
// from 75 it would be 81, which is past the row and so becomes pending wrap. Left counts pending
// wrap as column 80 and goes to 79. Rows 24 and 25 are both borders: Right and Down never leave
// them, and on row 25 Left and Up stay as well.
const ControlCodeCase kControlCodeCases[] = {
    {"CarriageReturnIsALineEnd", 13, 5, 40, 6, 1},
    {"LineFeedIsALineEnd", 10, 5, 40, 6, 1},
    {"TabGoesToTheNextStop", 9, 5, 2, 5, 9},
    {"TabAtAStopPutsAtLeastOneBlank", 9, 5, 9, 5, 17},
    {"TabNearTheEndReachesPendingWrap", 9, 5, 75, 5, kPendingWrapColumn},
    {"HomeGoesToRow1Column1", 11, 7, 30, 1, 1},
    {"RightMovesOneColumn", 28, 5, 10, 5, 11},
    {"RightFromColumn80GoesToTheNextRow", 28, 5, 80, 6, 1},
    {"RightFromColumn80StaysOnRow24", 28, 24, 80, 24, 80},
    {"RightFromColumn80StaysOnRow25", 28, 25, 80, 25, 80},
    {"RightFromPendingWrapGoesToTheNextRow", 28, 5, kPendingWrapColumn, 6, 1},
    {"LeftMovesOneColumn", 29, 5, 10, 5, 9},
    {"LeftFromColumn1GoesToColumn80OfTheRowAbove", 29, 5, 1, 4, 80},
    {"LeftFromColumn1StaysOnRow1", 29, 1, 1, 1, 1},
    {"LeftFromColumn1StaysOnRow25", 29, 25, 1, 25, 1},
    {"LeftFromPendingWrapGoesToColumn79", 29, 5, kPendingWrapColumn, 5, 79},
    {"UpMovesOneRow", 30, 5, 10, 4, 10},
    {"UpStaysOnRow1", 30, 1, 10, 1, 10},
    {"UpStaysOnRow25", 30, 25, 10, 25, 10},
    {"DownMovesOneRow", 31, 5, 10, 6, 10},
    {"DownStaysOnRow24", 31, 24, 10, 24, 10},
    {"DownStaysOnRow25", 31, 25, 10, 25, 10},
    {"BellLeavesTheCursor", 7, 5, 10, 5, 10},
};

INSTANTIATE_TEST_SUITE_P(Screen, ControlCodeTest, testing::ValuesIn(kControlCodeCases),
                         [](const testing::TestParamInfo<ControlCodeCase>& info) {
                           return info.param.name;
                         });

// From column 3 the next stop is 9, so columns 3 to 8 turn blank: two marks, six blanks and 72
// marks make up the 80 columns.
TEST(Screen, TabWritesBlanksOverTheRow) {
  RecordingOutput output;
  Console console(output, false);
  fillRow(console, 5, 'x');
  console.placeCursor(5, 3);
  console.putChar(9);
  EXPECT_EQ(console.rowText(5), "xx      " + std::string(72, 'x'));
}

TEST(Screen, BellSoundsAndShowsNothing) {
  RecordingOutput output;
  Console console(output, false);
  console.placeCursor(5, 10);
  console.putChar(7);
  EXPECT_EQ(output.bells, 1);
  // A blank row proves that the code was not drawn as a character as well.
  EXPECT_EQ(console.rowText(5), kBlankRow);
}

TEST(Screen, CodesWithoutActionAreShownAsCharacters) {
  RecordingOutput output;
  Console console(output, false);
  console.placeCursor(5, 1);
  for (unsigned char code : {0, 1, 8, 27, 127, 255}) console.putChar(code);
  // The length is given because the text begins with a zero byte, where a plain C string would
  // end.
  EXPECT_EQ(console.rowText(5), padded(std::string("\0\1\b\x1b\x7f\xff", 6)));
  EXPECT_EQ(console.cursorColumn(), 7);
}

// Form feed acts like clearing the screen: the viewport turns blank and the cursor goes home, but
// the labels on row 25 are still there.
TEST(Screen, FormFeedBlanksTheViewportAndRedrawsTheKeyLabels) {
  RecordingOutput output;
  Console console(output, false);
  fillRow(console, 3, 'x');
  fillRow(console, 25, 'y');
  console.setKeyLabelLine(true);
  console.placeCursor(3, 7);
  console.putChar(12);
  EXPECT_EQ(console.rowText(3), kBlankRow);
  EXPECT_EQ(console.rowText(25).substr(0, 17), "1       2       3");
  EXPECT_EQ(console.cursorRow(), 1);
  EXPECT_EQ(console.cursorColumn(), 1);
}

// Ten fields of eight columns fill the row exactly; the number 10 takes two columns and leaves six
// blanks.
TEST(Screen, KeyLabelLineShowsTenNumberedFieldsAndLeavesTheCursor) {
  RecordingOutput output;
  Console console(output, false);
  console.placeCursor(6, 24);
  console.setKeyLabelLine(true);
  EXPECT_EQ(console.rowText(25),
            "1       2       3       4       5       6       7       8       9       10      ");
  EXPECT_EQ(console.cursorRow(), 6);
  EXPECT_EQ(console.cursorColumn(), 24);
  console.setKeyLabelLine(false);
  EXPECT_EQ(console.rowText(25), kBlankRow);
  EXPECT_FALSE(console.keyLabelLineOn());
}

// With the labels off, the same call leaves row 25 blank, as the last case of the grid table
// shows.
TEST(Screen, ClearScreenKeepsTheKeyLabelLineWhenOn) {
  RecordingOutput output;
  Console console(output, false);
  console.setKeyLabelLine(true);
  console.clearScreen();
  EXPECT_EQ(console.rowText(25).substr(0, 9), "1       2");
}

// Row 25 is a valid target only in this state; with the labels on, the same row ends the run.
TEST(Screen, MoveCursorAcceptsRow25WhileTheKeyLabelLineIsOff) {
  RecordingOutput output;
  Console console(output, false);
  console.moveCursor(25, 80);
  EXPECT_EQ(console.cursorRow(), 25);
  EXPECT_EQ(console.cursorColumn(), 80);
}

TEST(Screen, ShowCursorKeepsTheShape) {
  RecordingOutput output;
  Console console(output, false);
  EXPECT_EQ(console.cursorShape(), CursorShape::Hidden);
  console.showCursor(CursorShape::LowerHalfBlock);
  EXPECT_EQ(console.cursorShape(), CursorShape::LowerHalfBlock);
}

// A text of 200 characters wraps over three rows, and printLine adds a line end to its text, yet
// each counts as one operation. A refresh in the inner steps would raise the count.
TEST(Screen, EveryOperationBringsTheDisplayUpToDateOnce) {
  RecordingOutput output;
  Console console(output, false);
  console.printText(std::string(200, 'x'));
  EXPECT_EQ(output.refreshes, 1);
  console.printLine("abc");
  EXPECT_EQ(output.refreshes, 2);
}

// The failure report goes to standard error here, so that the death test can see it.
void reportOnStandardError() {
  // The key wait does nothing, so the child cannot hang on a key that no one will press.
  setReportChannel(ReportChannel{
      .writeStandardOutput = [](std::string_view bytes) {
        std::fwrite(bytes.data(), 1, bytes.size(), stderr);
      },
      .waitForKeyPress = [] {},
  });
}

// The positions are signed so that negative ones can be given too.
struct OffScreenCase {
  const char* name;
  int16_t row;
  int16_t column;
  bool keyLabelLine;
};

class MoveCursorOffScreenTest : public testing::TestWithParam<OffScreenCase> {};

// A moveCursor that returned would fail the test as well, since the death statement has to end the
// process. No end action is registered, so nothing follows the report line.
TEST_P(MoveCursorOffScreenTest, EndsTheRunWithIllegalFunctionCall) {
  const OffScreenCase& c = GetParam();
  EXPECT_EXIT(
      {
        reportOnStandardError();
        RecordingOutput output;
        Console console(output, false);
        console.setKeyLabelLine(c.keyLabelLine);
        console.moveCursor(c.row, c.column);
      },
      testing::ExitedWithCode(kFailureExitStatus),
      test_support::ContainsPattern(
          "^\r\nIllegal function call in module BANDJOBS at address [0-9A-F]{4}:[0-9A-F]{4}\r\n$"));
}

// The values lie just outside the 25 rows and 80 columns. The last case is inside them and fails
// only because the labels occupy row 25.
INSTANTIATE_TEST_SUITE_P(Screen, MoveCursorOffScreenTest,
                         testing::Values(OffScreenCase{"Row0", 0, 1, false},
                                         OffScreenCase{"Row26", 26, 1, false},
                                         OffScreenCase{"Column0", 1, 0, false},
                                         OffScreenCase{"Column81", 1, 81, false},
                                         OffScreenCase{"NegativeRowAndColumn", -1, -1, false},
                                         OffScreenCase{"Row25UnderTheKeyLabelLine", 25, 1, true}),
                         [](const auto& info) { return info.param.name; });

// Inside a text, a line feed and a carriage return each become a full CR LF. The cursor stays at
// row 3, column 1, because redirected text does not move it.
TEST(RedirectedScreen, TextGoesToStandardOutputWithCrLfAndNotToTheGrid) {
  RecordingOutput output;
  Console console(output, true);
  console.clearScreen();
  console.moveCursor(3, 1);
  console.printLine("Glue Directory = ");
  console.printText("a\nb\rc");
  EXPECT_EQ(output.standardOutput, "Glue Directory = \r\na\r\nb\r\nc");
  EXPECT_EQ(console.rowText(3), kBlankRow);
  EXPECT_EQ(console.cursorRow(), 3);
  EXPECT_EQ(console.cursorColumn(), 1);
}

// The column is counted apart from the grid's cursor, which does not follow redirected text. The
// count has to restart after the inserted line end, or the last text would get one too.
TEST(RedirectedScreen, FitRuleCountsTheColumnsWrittenSinceTheLastLineEnd) {
  RecordingOutput output;
  Console console(output, true);
  console.printText(std::string(70, 'a'));
  console.printText(std::string(10, 'b'));  // 10 columns left at column 71: no line end
  console.printText("c");                   // column 81: nothing left
  console.printText(std::string(12, 'd'));  // column 2: 79 left
  EXPECT_EQ(output.standardOutput,
            std::string(70, 'a') + std::string(10, 'b') + "\r\nc" + std::string(12, 'd'));
}

// The x takes column 1, the first tab leads to 9, and eight more lead to 9 + 8 * 8 = 73. Eight
// digits then fill the line through column 80, so the 9 needs a line end. The tabs themselves go
// out as tab bytes, not as blanks.
TEST(RedirectedScreen, TabCountsToTheNextStopOfEight) {
  RecordingOutput output;
  Console console(output, true);
  console.printText("x\t\t\t\t\t\t\t\t\t");  // column 73
  console.printText("12345678");
  console.printText("9");
  EXPECT_EQ(output.standardOutput, "x\t\t\t\t\t\t\t\t\t12345678\r\n9");
}

TEST(RedirectedScreen, MoveCursorAndClearScreenActOnTheGridOnly) {
  RecordingOutput output;
  Console console(output, true);
  console.placeCursor(5, 5);
  console.clearScreen();
  console.moveCursor(6, 22);
  EXPECT_EQ(output.standardOutput, "");
  EXPECT_EQ(console.cursorRow(), 6);
  EXPECT_EQ(console.cursorColumn(), 22);
}

// One column is left for two characters. printText would put a line end before them, but
// writeStandardText sends them on as they are.
TEST(RedirectedScreen, StandardTextHasNoFitRule) {
  RecordingOutput output;
  Console console(output, true);
  console.printText(std::string(79, 'a'));
  console.writeStandardText("? ");
  EXPECT_EQ(output.standardOutput, std::string(79, 'a') + "? ");
}

// printLine leaves the cursor on row 6, so the leading CR LF skips that row. In the last text the
// carriage return lets c overwrite a, and the line feed keeps column 2, which is where d lands on
// row 9.
TEST(ConsoleOutputPath, CarriageReturnGoesToColumn1AndLineFeedOneRowDown) {
  RecordingOutput output;
  Console console(output, false);
  console.placeCursor(5, 1);
  console.printLine("Writing glue.bat");
  console.writeConsoleOutput("\r\nPath not found\r\n");
  console.writeConsoleOutput("ab\rc\nd");
  EXPECT_EQ(console.rowText(5), padded("Writing glue.bat"));
  EXPECT_EQ(console.rowText(6), kBlankRow);
  EXPECT_EQ(console.rowText(7), padded("Path not found"));
  EXPECT_EQ(console.rowText(8), padded("cb"));
  EXPECT_EQ(console.rowText(9), padded(" d"));
  EXPECT_EQ(output.standardOutput, "");
}

// The column stays at 3 through the scroll, whereas a line end from printLine would go to column
// 1.
TEST(ConsoleOutputPath, LineFeedOnTheBottomRowScrolls) {
  RecordingOutput output;
  Console console(output, false);
  fillRow(console, 1, '1');
  console.placeCursor(24, 3);
  console.writeConsoleOutput("\n");
  EXPECT_EQ(console.rowText(1), kBlankRow);
  EXPECT_EQ(console.cursorRow(), 24);
  EXPECT_EQ(console.cursorColumn(), 3);
}

// The lone line feed at the end stays alone; printText would have turned it into CR LF.
TEST(ConsoleOutputPath, RedirectedBytesGoOutAsTheyAre) {
  RecordingOutput output;
  Console console(output, true);
  console.writeConsoleOutput("\r\n*Break*\n");
  EXPECT_EQ(output.standardOutput, "\r\n*Break*\n");
}

}  // namespace
}  // namespace bandjobs
