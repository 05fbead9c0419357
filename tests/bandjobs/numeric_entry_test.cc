/*
 * Drives readInteger from the prompt to the returned value or the end of the run. It writes "? "
 * at the cursor, has a line typed and converted, and on a refusal reports the reason and asks
 * again further down. DialogScreen prints the questions and places the cursor for the first entry,
 * and the tests compare the grid, and for a redirected output the bytes sent there too. The end of
 * the input and Ctrl-C end the process, so those cases run in the child of a death test and print
 * what they observed on standard error.
 */
#include "bandjobs/numeric_entry.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "bandjobs/run_end.h"
#include "support/recording_console_output.h"
#include "support/scripted_keys.h"
#include "support/death_output.h"

namespace bandjobs {
namespace {

using namespace keys;
using testing::kPause;
using testing::keySequence;
using testing::RecordingConsoleOutput;
using testing::screenRow;
using testing::ScriptedKeys;

const std::string kWidthQuestion = "Number of cols [320]";
const std::string kHeightQuestion = "Number of rows [200]";
const std::string kPartsQuestion = "How many parts? [2] (max=9) ";

// The dialog's questions and two entries, the first refused, on a redirected output.
const std::string kRedirectedQuestions = kWidthQuestion + "\r\n" + kHeightQuestion + "\r\n" +
                                         kPartsQuestion + "\r\n";
// Typed on the keyboard, the line end after Enter goes to standard output too; read from a
// redirected input, only where the echo goes, so nowhere when standard output is redirected.
const std::string kRedirectedEntries = "? \r\n\r\nRedo from start\r\n? \r\n";
// The line ends typed with Enter are absent here. The one before "Redo from start" belongs to the
// report, which starts on a new line whether or not the entry was echoed.
const std::string kUnechoedEntries = "? \r\nRedo from start\r\n? ";

// Row text with another text written over its first columns.
std::string overwritten(std::string row, const std::string& text) {
  // Padding comes first, so the result has the full row width. "Overflow" over the parts question
  // gives "Overflow parts? [2] (max=9)" and blanks up to the last column.
  row = screenRow(row);
  return row.replace(0, text.size(), text);
}

// The dialog's three questions, the cursor placed for the width entry.
struct DialogScreen {
  RecordingConsoleOutput output;
  Console console;

  // With a redirected output the questions go to standard output and leave the grid blank, while
  // placeCursor still moves the cursor on the grid.
  explicit DialogScreen(bool outputRedirected = false) : console(output, outputRedirected) {
    console.placeCursor(6, 1);
    console.printLine(kWidthQuestion);
    console.placeCursor(7, 1);
    console.printLine(kHeightQuestion);
    console.placeCursor(8, 1);
    console.printLine(kPartsQuestion);
    // Column 21 stays blank between the question and the "? " that readInteger writes at 22 and
    // 23.
    console.placeCursor(6, 22);
  }
};

TEST(NumericEntry, ReturnsTheValueAndLeavesTheCursorOnTheRowBelow) {
  DialogScreen screen;
  // Left moves from position 4 to 3 and Backspace removes the zero before it: "6400" becomes
  // "640".
  ScriptedKeys keys(keySequence({"6400", kLeft, kBackspace, kEnter}));
  EXPECT_EQ(readInteger(screen.console, keys), 640);
  EXPECT_EQ(screen.console.rowText(6), screenRow(kWidthQuestion + " ? 640"));
  EXPECT_EQ(screen.console.rowText(7), screenRow(kHeightQuestion));
  EXPECT_EQ(screen.console.cursorRow(), 7);
  EXPECT_EQ(screen.console.cursorColumn(), 1);
}

TEST(NumericEntry, AnEmptyLineGivesZero) {
  DialogScreen screen;
  ScriptedKeys keys(keySequence({"   ", kEnter}));
  EXPECT_EQ(readInteger(screen.console, keys), 0);
}

TEST(NumericEntry, RefusedLinesAreReportedBelowAndAskedAgain) {
  struct Case {
    const char* typed;
    std::vector<std::string> rows;  // rows 6 to 11 afterwards
  };
  // After Enter the cursor is on row 7, and the report begins one row further down, which spares
  // the height question and overwrites the parts question on row 8. "abc" is answered by one
  // report row, so the new prompt is on row 9. An overflow or a type mismatch puts its own row
  // before "Redo from start", and the prompt moves to row 10.
  const Case cases[] = {
      {"abc",
       {kWidthQuestion + " ? abc", kHeightQuestion, overwritten(kPartsQuestion, "Redo from start"),
        "? 640", "", ""}},
      {"99999",
       {kWidthQuestion + " ? 99999", kHeightQuestion, overwritten(kPartsQuestion, "Overflow"),
        "Redo from start", "? 640", ""}},
      {"1.5%",
       {kWidthQuestion + " ? 1.5%", kHeightQuestion,
        overwritten(kPartsQuestion, "Type mismatch"), "Redo from start", "? 640", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    DialogScreen screen;
    ScriptedKeys keys(keySequence({c.typed, kEnter, kPause, "640", kEnter}));
    int waits = 0;
    // When the second attempt waits for its first key, typing begins at column 3.
    keys.onWait = [&] {
      // For "abc" the waits 1 to 4 are for the three letters and Enter, so the fifth is the first
      // of the second attempt. Its "? " fills columns 1 and 2.
      if (++waits == static_cast<int>(std::string(c.typed).size()) + 2) {
        EXPECT_EQ(screen.console.cursorColumn(), 3);
      }
    };
    EXPECT_EQ(readInteger(screen.console, keys), 640);
    for (int row = 6; row <= 11; ++row) {
      EXPECT_EQ(screen.console.rowText(row), screenRow(c.rows[row - 6])) << "row " << row;
    }
  }
}

// With a one-row report each refusal moves the prompt three rows down: 6, 9, 12, 15. The keys come
// without pauses, so a refusal must keep what was typed ahead.
TEST(NumericEntry, AsksAgainWithoutLimit) {
  DialogScreen screen;
  ScriptedKeys keys(keySequence({"x", kEnter, "y", kEnter, "z", kEnter, "7", kEnter}));
  EXPECT_EQ(readInteger(screen.console, keys), 7);
  EXPECT_EQ(screen.console.rowText(12), screenRow("? z"));
  EXPECT_EQ(screen.console.rowText(14), screenRow("Redo from start"));
  EXPECT_EQ(screen.console.rowText(15), screenRow("? 7"));
}

// Counted without scrolling, the entry is on row 22, the report on 24 and 25, the second prompt on
// 26 and the cursor on 27. The cursor ends on row 24, so everything has moved up by three and the
// first entry is found on row 19.
TEST(NumericEntry, RefusalsAtTheBottomScrollTheScreen) {
  RecordingConsoleOutput output;
  Console console(output, false);
  console.placeCursor(22, 1);
  ScriptedKeys keys(keySequence({"99999", kEnter, "5", kEnter}));
  EXPECT_EQ(readInteger(console, keys), 5);
  EXPECT_EQ(console.rowText(19), screenRow("? 99999"));
  EXPECT_EQ(console.rowText(20), screenRow(""));
  EXPECT_EQ(console.rowText(21), screenRow("Overflow"));
  EXPECT_EQ(console.rowText(22), screenRow("Redo from start"));
  EXPECT_EQ(console.rowText(23), screenRow("? 5"));
  EXPECT_EQ(console.cursorRow(), 24);
}

TEST(NumericEntry, ARedirectedOutputGetsThePromptsAndTheKeyboardEchoStaysOnTheScreen) {
  DialogScreen screen(true);
  ScriptedKeys keys(keySequence({"abc", kEnter, "12", kEnter}), true);
  EXPECT_EQ(readInteger(screen.console, keys), 12);
  EXPECT_EQ(screen.output.standardOutput, kRedirectedQuestions + kRedirectedEntries);
  // The echo starts where the cursor was placed, with a line end after each line.
  EXPECT_EQ(screen.console.rowText(6), screenRow(std::string(21, ' ') + "abc"));
  EXPECT_EQ(screen.console.rowText(7), screenRow("12"));
}

// Differs from the test before in the second argument of ScriptedKeys: the keys no longer come
// from a keyboard, so the grid gets no echo. The prompts and the report still reach standard
// output.
TEST(NumericEntry, WithBothStreamsRedirectedNothingIsEchoed) {
  DialogScreen screen(true);
  const std::string before = screen.console.rowText(6);
  ScriptedKeys keys(keySequence({"abc", kEnter, "12", kEnter}), false);
  EXPECT_EQ(readInteger(screen.console, keys), 12);
  EXPECT_EQ(screen.output.standardOutput, kRedirectedQuestions + kUnechoedEntries);
  EXPECT_EQ(screen.console.rowText(6), before);
}

TEST(NumericEntry, ARedirectedInputIsEchoedOnTheScreen) {
  DialogScreen screen;
  ScriptedKeys keys(keySequence({"12", kEnter}), false);
  EXPECT_EQ(readInteger(screen.console, keys), 12);
  EXPECT_EQ(screen.console.rowText(6), screenRow(kWidthQuestion + " ? 12"));
  EXPECT_EQ(screen.console.cursorRow(), 7);
}

// In the child of a death test: the report goes onto the grid, and the console's end action
// shows the entry's row and what was left of the keys.
void reportEndsOnStandardError(Console& console, ScriptedKeys& keys) {
  // Channel and end action are set in the child process, so they don't affect the other tests.
  setReportChannel(ReportChannel{
      .writeStandardOutput =
          [&console](std::string_view bytes) { console.writeConsoleOutput(bytes); },
      .waitForKeyPress = nullptr,
  });
  // Captures by reference, which works because the run ends inside readInteger, while the caller's
  // console and keys still exist. The text goes to std::cerr because a death test matches the
  // child's standard error.
  registerEndAction(EndAction::Console, [&console, &keys] {
    std::cerr << "row 6: [" << console.rowText(6) << "] row 7: [" << console.rowText(7)
              << "] discards " << keys.discards << " keys left " << keys.keysLeft() << "\n";
  });
}

TEST(NumericEntryDeathTest, EndOfRedirectedInputEndsTheRun) {
  // The keys run out after Home. "12" stays on row 6 and the message starts at column 1 of row 7,
  // over the height question.
  EXPECT_EXIT(
      {
        DialogScreen screen;
        ScriptedKeys keys(keySequence({"12", kHome}), false);
        reportEndsOnStandardError(screen.console, keys);
        readInteger(screen.console, keys);
      },
      ::testing::ExitedWithCode(kFailureExitStatus),
      test_support::ContainsPattern(
          "row 6: \\[Number of cols \\[320\\] \\? 12 *\\] row 7: \\[Input past end of file in "
          "module BANDJOBS at address [0-9A-F]{4}:[0-9A-F]{4}"));
}

TEST(NumericEntryDeathTest, CtrlCWritesBreakAfterTheTypedTextAndDiscardsTheWaitingKeys) {
  // Home put the cursor back on the "1", but *Break* follows the "12". One discard removes "34"
  // and its Enter; the pause and the "5" behind it are the two left. Row 7 keeps its question, so
  // nothing is written below the entry.
  EXPECT_EXIT(
      {
        DialogScreen screen;
        ScriptedKeys keys(keySequence({"12", kHome, kCtrlC, "34", kEnter, kPause, "5"}));
        reportEndsOnStandardError(screen.console, keys);
        readInteger(screen.console, keys);
      },
      ::testing::ExitedWithCode(kBreakExitStatus),
      test_support::ContainsPattern("row 6: \\[Number of cols \\[320\\] \\? 12\\*Break\\* *\\] "
      "row 7: \\[Number of rows \\[200\\] *\\] discards 1 keys left 2"));
}

TEST(NumericEntryDeathTest, ABreakTypedAheadEndsTheFirstEntry) {
  // Without a pause after Enter the single discard takes "40" and Enter as well, and no key is
  // left for another entry.
  EXPECT_EXIT(
      {
        DialogScreen screen;
        ScriptedKeys keys(keySequence({"6", kCtrlC, "40", kEnter}));
        reportEndsOnStandardError(screen.console, keys);
        readInteger(screen.console, keys);
      },
      ::testing::ExitedWithCode(kBreakExitStatus),
      test_support::ContainsPattern("row 6: \\[Number of cols \\[320\\] \\? 6\\*Break\\* *\\] "
      "row 7: \\[Number of rows \\[200\\] *\\] discards 1 keys left 0"));
}

}  // namespace
}  // namespace bandjobs
