/*
 * Plays typed answers into the questions for width, height and part count, then checks the screen
 * rows and the resulting settings. DialogRun holds the whole dialog in its constructor, so a test
 * gives the answers and afterwards only reads. Three CRs answer the three questions, and a refused
 * entry needs one more. The default height follows from the width, which is why many cases look at
 * row 7.
 */
#include "bandjobs/dimension_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "support/recording_console_output.h"
#include "support/scripted_keys.h"

namespace bandjobs {
namespace {

using testing::RecordingConsoleOutput;
using testing::screenRow;
using testing::ScriptedKeys;

// Members are built in the order of their declaration: output has to come before console, which is
// constructed on it.
struct DialogRun {
  RecordingConsoleOutput output;
  Console console{output, false};
  JobSettings settings;

  // answers: the typed keys, each line ended by a CR.
  explicit DialogRun(const std::string& answers) {
    std::vector<Key> keys;
    // Going through unsigned char keeps a byte above 127 from becoming a negative key.
    for (unsigned char c : answers) keys.push_back(c);
    ScriptedKeys source(keys);
    askDimensions(console, source, settings);
  }
};

TEST(DimensionDialog, AsksOnRows6To8AndLeavesTheCursorBelow) {
  DialogRun run("640\r\r3\r");
  EXPECT_EQ(run.console.rowText(6), screenRow("Number of cols [320] ? 640"));
  EXPECT_EQ(run.console.rowText(7), screenRow("Number of rows [480] ? "));
  EXPECT_EQ(run.console.rowText(8), screenRow("How many parts? [2] (max=9)   ? 3"));
  EXPECT_EQ(run.console.cursorRow(), 9);
  EXPECT_EQ(run.console.cursorColumn(), 1);
  EXPECT_EQ(run.settings.width, 640);
  EXPECT_EQ(run.settings.height, 480);
  EXPECT_EQ(run.settings.partCount, 3);
}

TEST(DimensionDialog, AnEmptyEntryChoosesTheDefault) {
  struct Case {
    std::string answers;
    int16_t width, height, parts;
    std::string row7;  // the height question as redrawn after the width
  };
  // Widths 320, 640, 800 and 1024 bring the default heights 200, 480, 680 and 768; the other
  // widths here, 1000 and -8, are their own default height. An entry of 0 counts as empty. &H280
  // is hexadecimal, 2*256 + 8*16 = 640.
  const Case cases[] = {
      {"\r\r\r", 320, 200, 2, "Number of rows [200]"},
      {"0\r0\r0\r", 320, 200, 2, "Number of rows [200]"},
      {"640\r\r\r", 640, 480, 2, "Number of rows [480]"},
      {"800\r\r\r", 800, 680, 2, "Number of rows [680]"},
      {"1024\r\r\r", 1024, 768, 2, "Number of rows [768]"},
      {"1000\r\r\r", 1000, 1000, 2, "Number of rows [1000]"},
      {"-8\r\r\r", -8, -8, 2, "Number of rows [-8]"},
      {"320\r240\r\r", 320, 240, 2, "Number of rows [200]"},
      {"800\r-3\r\r", 800, -3, 2, "Number of rows [680]"},
      {"&H280\r\r\r", 640, 480, 2, "Number of rows [480]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers);
    DialogRun run(c.answers);
    EXPECT_EQ(run.settings.width, c.width);
    EXPECT_EQ(run.settings.height, c.height);
    EXPECT_EQ(run.settings.partCount, c.parts);
    // Compares only the beginning of the row, since a typed height stands further right on it.
    EXPECT_EQ(run.console.rowText(7).substr(0, c.row7.size()), c.row7);
  }
}

TEST(DimensionDialog, ThePartCountIsAtMost9AndNegativeCountsStay) {
  const std::pair<std::string, int16_t> cases[] = {
      {"", 2}, {"0", 2}, {"1", 1}, {"9", 9}, {"10", 9}, {"99", 9}, {"32767", 9}, {"-1", -1},
      {"-32768", -32768},
  };
  for (const auto& [typed, parts] : cases) {
    // The two leading CRs take the default width and height, so the typed text reaches the third
    // question.
    DialogRun run("\r\r" + typed + "\r");
    EXPECT_EQ(run.settings.partCount, parts) << typed;
  }
}

TEST(DimensionDialog, TheHeightQuestionIsRedrawnOverTheWholeRow) {
  // A shorter default leaves nothing of "[200]" behind.
  DialogRun shorter("-8\r\r\r");
  // The question mark stays in column 22 whatever the default. "[-8]" ends in column 19 and needs
  // two blanks, "[1000]" ends in column 21 and needs none, and the bracket after "10000" would
  // fall in column 22 itself, where the question mark replaces it.
  EXPECT_EQ(shorter.console.rowText(7), screenRow("Number of rows [-8]  ? "));
  // Four digits: the entry follows the "]" at once; five: it begins on the "]".
  DialogRun four("1000\r\r\r");
  EXPECT_EQ(four.console.rowText(7), screenRow("Number of rows [1000]? "));
  DialogRun five("10000\r\r\r");
  EXPECT_EQ(five.console.rowText(7), screenRow("Number of rows [10000? "));
  EXPECT_EQ(five.settings.height, 10000);
  DialogRun negative("-1000\r\r\r");
  EXPECT_EQ(negative.console.rowText(7), screenRow("Number of rows [-1000? "));
  EXPECT_EQ(negative.settings.height, -1000);
}

TEST(DimensionDialog, ARefusedWidthIsAskedAgainBelowTheQuestions) {
  DialogRun run("abc\r640\r\r\r");
  EXPECT_EQ(run.console.rowText(6), screenRow("Number of cols [320] ? abc"));
  // The message has 15 characters, just as many as "How many parts?", so it covers that text and
  // leaves the rest of the row standing. The new entry is then typed on row 9.
  EXPECT_EQ(run.console.rowText(8), screenRow("Redo from start [2] (max=9)   ? "));
  EXPECT_EQ(run.console.rowText(9), screenRow("? 640"));
  // The other questions are answered at their own places.
  EXPECT_EQ(run.console.rowText(7), screenRow("Number of rows [480] ? "));
  EXPECT_EQ(run.settings.width, 640);
  EXPECT_EQ(run.settings.height, 480);
  EXPECT_EQ(run.settings.partCount, 2);
  EXPECT_EQ(run.console.cursorRow(), 9);
}

}  // namespace
}  // namespace bandjobs
