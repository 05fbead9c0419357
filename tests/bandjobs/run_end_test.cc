/*
 * Ends the run in the child process of a death test and checks the exit status together with the
 * exact order of everything written. recordTheEnds must come first in such a child: it sends the
 * report text, the key wait and both end actions to standard error, so one pattern anchored at
 * both ends proves order and completeness. A test that needs a failing end action registers it
 * afterwards, in place of the recorded one. The last two tests check message texts alone and need
 * no child process.
 */
#include "bandjobs/run_end.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "bandjobs/call_site.h"
#include "support/death_output.h"

namespace bandjobs {
namespace {

// Matches the form only, since the call site's address changes from build to build.
constexpr const char* kAddress = "[0-9A-F]{4}:[0-9A-F]{4}";

// Everything the ends write, and the end actions, go to standard error, where a death test
// sees them in order.
void say(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); }

// Belongs inside the death statement: the registrations then exist in the child alone and leave
// the test process as it was.
void recordTheEnds(StandardStreams streams) {
  setStandardStreams(streams);
  setReportChannel(ReportChannel{.writeStandardOutput = say, .waitForKeyPress = [] { say("<key>"); }});
  registerEndAction(EndAction::File, [] { say("<file>"); });
  registerEndAction(EndAction::Console, [] { say("<console>"); });
}

// Does not return: failRun ends the run, so nothing placed after a call of this function is
// reached.
BANDJOBS_OPERATION void failingOperation(RunErrorCode code) {
  failRun(RunError{code}, BANDJOBS_CALL_SITE());
}

constexpr StandardStreams kBothConsole{.inputIsConsole = true, .outputIsConsole = true};
constexpr StandardStreams kOutputRedirected{.inputIsConsole = true, .outputIsConsole = false};
constexpr StandardStreams kInputRedirected{.inputIsConsole = false, .outputIsConsole = true};

// The anchors make silence part of the check: one byte of a report or prompt beside the two
// markers fails the match.
TEST(RunEnd, NormalEndRunsBothActionsPrintsNothingAndExitsZero) {
  EXPECT_EXIT(
      {
        recordTheEnds(kBothConsole);
        endProgram();
      },
      testing::ExitedWithCode(kNormalExitStatus), test_support::ContainsPattern(
          "^<file><console>$"));
}

// The File action comes before the key wait, so its work is done even if nobody presses a key. The
// Console action waits until the key has been read.
TEST(RunEnd, FailureWithBothStreamsOnTheConsoleShowsTheKeyPromptBetweenTheActions) {
  EXPECT_EXIT(
      {
        recordTheEnds(kBothConsole);
        failingOperation(RunErrorCode::PathNotFound);
      },
      testing::ExitedWithCode(kFailureExitStatus),
      test_support::ContainsPattern(
          std::string("^\r\nPath not found in module BANDJOBS at address ") + kAddress +
              "\r\n<file>\r\nHit any key to return to system<key>\r\n<console>$"));
}

TEST(RunEnd, FailureWithARedirectedStreamHasNoKeyPrompt) {
  for (StandardStreams streams : {kOutputRedirected, kInputRedirected, StandardStreams{}}) {
    // Each round gets its own child, so no stream setting or registered action carries over to the
    // next one.
    EXPECT_EXIT(
        {
          recordTheEnds(streams);
          failingOperation(RunErrorCode::PathFileAccessError);
        },
        testing::ExitedWithCode(kFailureExitStatus),
        test_support::ContainsPattern(
            std::string("^\r\nPath/File access error in module BANDJOBS at address ") + kAddress +
                "\r\n<file><console>$"));
  }
}

// Unlike a failure report, the break text has no line end before it. Its asterisks are escaped
// because the expected text is a regular expression.
TEST(RunEnd, BreakWritesBreakRightAtTheCursorAndExits130) {
  EXPECT_EXIT(
      {
        recordTheEnds(kBothConsole);
        endOnBreak();
      },
      testing::ExitedWithCode(kBreakExitStatus),
      test_support::ContainsPattern(
          "^\\*Break\\*<file>\r\nHit any key to return to system<key>\r\n<console>$"));
  // Without the prompt, the line ends around it disappear too, and the two markers stand side by
  // side.
  EXPECT_EXIT(
      {
        recordTheEnds(kOutputRedirected);
        endOnBreak();
      },
      testing::ExitedWithCode(kBreakExitStatus), test_support::ContainsPattern(
          "^\\*Break\\*<file><console>$"));
}

TEST(RunEnd, AFileActionThatFailsWhileReportingStartsNoSecondReport) {
  EXPECT_EXIT(
      {
        recordTheEnds(kOutputRedirected);
        registerEndAction(EndAction::File, [] {
          // The marker is written before the failure, because control does not come back from the
          // next call.
          say("<file>");
          failingOperation(RunErrorCode::DiskFull);
        });
        failingOperation(RunErrorCode::PathNotFound);
      },
      testing::ExitedWithCode(kFailureExitStatus),
      test_support::ContainsPattern(
          std::string("^\r\nPath not found in module BANDJOBS at address ") + kAddress +
              "\r\n<file><console>$"));
}

// The failure inside the action changes neither status nor output: the break was the first end and
// stays the one that counts.
TEST(RunEnd, AConsoleActionThatFailsAfterABreakKeepsTheBreak) {
  EXPECT_EXIT(
      {
        recordTheEnds(kOutputRedirected);
        registerEndAction(EndAction::Console, [] {
          say("<console>");
          failingOperation(RunErrorCode::DeviceIoError);
        });
        endOnBreak();
      },
      testing::ExitedWithCode(kBreakExitStatus), test_support::ContainsPattern(
          "^\\*Break\\*<file><console>$"));
}

// A close that fails at a normal end is the run's first failure: it is reported, not hidden
// behind a successful status.
TEST(RunEnd, AFileActionThatFailsAtTheNormalEndIsReported) {
  // The report follows the file marker here, as the failure arises inside the action. The File
  // action is not run again, and the Console action still follows.
  EXPECT_EXIT(
      {
        recordTheEnds(kOutputRedirected);
        registerEndAction(EndAction::File, [] {
          say("<file>");
          failingOperation(RunErrorCode::DiskFull);
        });
        endProgram();
      },
      testing::ExitedWithCode(kFailureExitStatus),
      test_support::ContainsPattern(
          std::string("^<file>\r\nDisk full in module BANDJOBS at address ") + kAddress +
              "\r\n<console>$"));
}

TEST(RunEnd, ReportLineHasTheFixedForm) {
  // The upper 16 bits stand before the colon and the lower 16 after it; 0xAB therefore has an
  // upper half of 0000.
  EXPECT_EQ(failureReportLine(RunError{RunErrorCode::PathNotFound}, 0x2C5A4E17),
            "Path not found in module BANDJOBS at address 2C5A:4E17");
  EXPECT_EQ(failureReportLine(RunError{RunErrorCode::IllegalFunctionCall}, 0xAB),
            "Illegal function call in module BANDJOBS at address 0000:00AB");
  // Bit 32 is set in this value. Where unsigned long has 64 bits the report line drops it, and
  // where it has 32 the cast already does, so 000F:FFF0 is right on both.
  EXPECT_EQ(failureReportLine(RunError{RunErrorCode::DiskFull},
                              static_cast<unsigned long>(0x1000FFFF0ull)),
            "Disk full in module BANDJOBS at address 000F:FFF0");
}

TEST(RunEnd, EveryCodeHasItsMessage) {
  // A new code needs a row of its own here, as the loop visits just the rows listed.
  const std::pair<RunErrorCode, const char*> table[] = {
      {RunErrorCode::IllegalFunctionCall, "Illegal function call"},
      {RunErrorCode::DeviceFault, "Device fault"},
      {RunErrorCode::BadFileNameOrNumber, "Bad file name or number"},
      {RunErrorCode::FileNotFound, "File not found"},
      {RunErrorCode::FileAlreadyOpen, "File already open"},
      {RunErrorCode::DeviceIoError, "Device I/O error"},
      {RunErrorCode::DiskFull, "Disk full"},
      {RunErrorCode::InputPastEndOfFile, "Input past end of file"},
      {RunErrorCode::BadFileName, "Bad file name"},
      {RunErrorCode::TooManyFiles, "Too many files"},
      {RunErrorCode::DeviceUnavailable, "Device unavailable"},
      {RunErrorCode::PermissionDenied, "Permission denied"},
      {RunErrorCode::DiskNotReady, "Disk not ready"},
      {RunErrorCode::DiskMediaError, "Disk-media error"},
      {RunErrorCode::PathFileAccessError, "Path/File access error"},
      {RunErrorCode::PathNotFound, "Path not found"},
  };
  for (const auto& [code, message] : table) {
    EXPECT_EQ(runErrorMessage(code), message) << static_cast<int>(code);
  }
}

}  // namespace
}  // namespace bandjobs
