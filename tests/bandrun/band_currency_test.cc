// The glue's view of the parts' flags: an earlier run's flag counts as missing, a FAILED flag
// ends the glue at once, a scene on a drive that does not exist here is named.
#include "bandrun/band_currency.h"

#include <gtest/gtest.h>

#include "bandrun/glue_run.h"
#include "bandrun/job_state.h"
#include "memory_machine.h"

namespace bandrun {
namespace {

// The tests rely on the order of these two numbers alone: a flag at kEarlier is older than an
// input at kInputs, and kInputs + 1 is just newer.
constexpr std::int64_t kEarlier = 500'000'000;  // before the run's inputs
constexpr std::int64_t kInputs = 600'000'000;   // when the batch files or the scene changed

// The fixture sets up a three-part job in memory and adds the scene file, so that a test can give
// the scene a time of its own.
class FlagCurrency : public ::testing::Test {
 protected:
  FlagCurrency() {
    testing::putJob(host(), 3);
    host().files["/job/chess.pov"] = "camera {}";
  }
  testing::MemoryHost& host() { return memory.host; }
  // Text and time are set together, so a second call for the same part replaces the flag wholly.
  // Tests use this to overwrite one flag after writing all three. The name is in capitals, while
  // the glue's messages spell it in lower case.
  void flag(int part, const std::string& text, std::int64_t time) {
    const std::string path = "/job/TGA" + std::to_string(part) + "DONE.FLG";
    host().files[path] = text;
    host().times[path] = time;
  }
  // The default of one second ends a run whose flag never counts. Passing std::nullopt sets no
  // limit, so such a test ends only if the glue decides by itself.
  Outcome glue(std::optional<int> timeout = 1) {
    return runGlue(memory.machine, kGlueFileName, timeout);
  }

  testing::MemoryMachine memory;
};

// newerInput is a file's path, or kStateDirectory to stand for the start time kept in part 1's
// record.
struct EarlierCase {
  const char* newerInput;  // the file changed after part 1's flag was written
  const char* named;       // how the glue names it
};

class EarlierFlag : public FlagCurrency, public ::testing::WithParamInterface<EarlierCase> {};

TEST_P(EarlierFlag, CountsAsMissingAndIsNamedOnceWithWhy) {
  for (int part = 1; part <= 3; ++part) flag(part, "Done. \r\n", kInputs + 1);
  // Parts 2 and 3 keep their newer flags, so part 1 is the one part that can be reported. Its text
  // stays "Done.", which shows that age alone makes it missing.
  host().times["/job/TGA1DONE.FLG"] = kEarlier;
  const std::string input = GetParam().newerInput;
  // A render's start is read from the text of the record, here start=600000000, so the time goes
  // into the content and not into host().times.
  if (input == kStateDirectory) {
    host().files["/job/.bandrun/part1.record"] = "start=" + std::to_string(kInputs) + "\n";
  } else {
    host().times[input] = kInputs;
  }
  const Outcome failed = glue();
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->message, "bandrun: after 1 s still no flag file from part 1 (tga1done.flg)\n");
  // The reason stands once in the output, however often the glue looks during that second.
  EXPECT_EQ(memory.console.output, "bandrun: part 1: its flag is older than " +
                                       std::string(GetParam().named) +
                                       ", an earlier run's: waiting for this run's\n"
                                       "bandrun: waiting for part 1 to finish\n");
  // bandcat must not start, or an earlier run's band would end up in the picture.
  EXPECT_TRUE(memory.programs.started.empty());
}

INSTANTIATE_TEST_SUITE_P(Inputs, EarlierFlag,
                         ::testing::Values(EarlierCase{"/job/part1.bat", "part1.bat"},
                                           EarlierCase{"/job/chess.pov", "chess.pov"},
                                           EarlierCase{kStateDirectory, "its render's start"}));

TEST_F(FlagCurrency, AFlagThatComesNewerWhileTheGlueWaitsIsTaken) {
  host().times["/job/chess.pov"] = kInputs;
  flag(1, "Done. \r\n", kEarlier);
  flag(2, "Done. \r\n", kInputs + 1);
  flag(3, "Done. \r\n", kInputs + 1);
  // Part 1's flag goes from 500000000 to 600000002 at look 2, past the scene's 600000000, so a
  // later look accepts it.
  host().onLook = [this](int look) {
    if (look == 2) flag(1, "Done. \r\n", kInputs + 2);
  };
  EXPECT_EQ(glue(std::nullopt), std::nullopt);
  EXPECT_EQ(memory.programs.started.size(), 1u);  // bandcat, once
}

// Part 3 has no flag and there is no time limit, so the glue can end here only by acting on part
// 2's failure and not by waiting for the rest.
TEST_F(FlagCurrency, AFailedFlagEndsTheGlueAtOnceNamingThePartAndItsCause) {
  flag(1, "Done. \r\n", kInputs);
  flag(2, "FAILED bandrender povray ended with status 2\r\n", kInputs);
  const Outcome failed = glue(std::nullopt);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->status, kExitFailed);
  // The cause is the flag's text without the word FAILED and without the line end.
  EXPECT_EQ(failed->message,
            "bandrun: part 2 failed, its flag tga2done.flg says: bandrender povray ended with "
            "status 2: the picture cannot be glued\n");
  EXPECT_TRUE(memory.programs.started.empty());
  EXPECT_TRUE(host().pauses.empty());
}

TEST_F(FlagCurrency, AnEarlierRunsFailedFlagIsWaitedFor) {
  host().times["/job/chess.pov"] = kInputs;
  for (int part = 1; part <= 3; ++part) flag(part, "Done. \r\n", kInputs + 1);
  // This replaces the good flag from the loop. Its age is judged before its text: the glue runs
  // out of time instead of reporting the povray failure.
  flag(2, "FAILED bandrender povray ended with status 2\r\n", kEarlier);
  const Outcome failed = glue();
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->message, "bandrun: after 1 s still no flag file from part 2 (tga2done.flg)\n");
}

TEST_F(FlagCurrency, ASceneOnADriveThatDoesNotExistIsNamedAndItsFlagCounts) {
  // Only part 1's file is replaced, with a scene on q:, a drive this host was not given. There is
  // then no scene time to compare, and the flag is accepted with a notice instead of blocking the
  // glue.
  host().files["/job/part1.bat"] =
      testing::crlf({"POVRAY -w64 -h48 -iq:\\scenes\\chess.pov -opart1.tga -s0 -e16",
                     "echo Done. > TGA1DONE.FLG"});
  for (int part = 1; part <= 3; ++part) flag(part, "Done. \r\n", kInputs);
  EXPECT_EQ(glue(), std::nullopt);
  EXPECT_EQ(memory.console.output,
            "bandrun: part 1: its scene q:\\scenes\\chess.pov is on a drive that does not exist "
            "here: its flag counts as it stands\n"
            "bandrun: the picture chess.TGA is complete\n");
}

struct FlagText {
  const char* text;
  // std::nullopt means the flag reports no failure, while an empty string means a failure that
  // gives no cause, as for a bare FAILED.
  std::optional<std::string> cause;
};

class FlagTexts : public ::testing::TestWithParam<FlagText> {};

TEST_P(FlagTexts, OnlyAFirstWordFailedSaysAFailure) {
  EXPECT_EQ(failureOfFlag(GetParam().text), GetParam().cause);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FlagTexts,
    ::testing::Values(FlagText{"Done. \r\n", std::nullopt}, FlagText{"", std::nullopt},
                      FlagText{"rendered on the old 486\r\n", std::nullopt},
                      FlagText{"FAILEDX it\r\n", std::nullopt},
                      FlagText{"failed in lower case\r\n", std::nullopt},
                      FlagText{"FAILED bandrender povray ended with status 2\r\n",
                               "bandrender povray ended with status 2"},
                      FlagText{"FAILED\r\n", ""}));

TEST(ScenePath, IsFoundAsTheRendererFindsIt) {
  testing::MemoryHost host;
  host.drives['D'] = "/scenes";
  host.files["/job/Chess.pov"] = "";
  host.files["/scenes/glass.pov"] = "";
  // The name comes back as the disk spells it, relative to the job's directory.
  EXPECT_EQ(scenePath(host, "chess.pov"), "Chess.pov");
  // The drive letter is looked up with its case ignored, the missing .pov is added, and the
  // drive's directory replaces d:\.
  EXPECT_EQ(scenePath(host, "d:\\glass"), "/scenes/glass.pov");
  EXPECT_EQ(scenePath(host, "q:\\glass.pov"), std::nullopt);
}

}  // namespace
}  // namespace bandrun
