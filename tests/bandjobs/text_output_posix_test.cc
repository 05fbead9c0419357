// The text files on POSIX file systems: permission bits, hard links, FIFOs and symbolic links,
// drives mapped by DOS_DRIVE_X, and signals.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bandjobs/terminal.h"
#include "bandjobs/text_output.h"
#include "support/death_output.h"
#include "support/text_output_fixture.h"

namespace bandjobs {
namespace {

using test_support::ContainsPattern;
using test_support::fileBytes;
using test_support::putFile;
namespace fs = std::filesystem;

class TextOutputAside : public TextOutput,
                        public testing::WithParamInterface<bandfarm::AsideMode> {
 protected:
  void SetUp() override { buildOutputAside(GetParam()); }
  void TearDown() override {
    TextOutput::TearDown();
    buildOutputAside(bandfarm::AsideMode::unnamedWherePossible);
  }
  // Everything in the directory but the given names: nothing may be left aside.
  static std::vector<std::string> otherNames(std::initializer_list<std::string> known) {
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(".")) {
      const std::string name = entry.path().filename().string();
      if (std::find(known.begin(), known.end(), name) == known.end()) others.push_back(name);
    }
    return others;
  }
};

TEST_P(TextOutputAside, AnOlderFileKeepsItsContentUntilTheNewOneIsClosedAndGivesItsBits) {
  putFile("glue.bat", "old content\r\n");
  fs::permissions("glue.bat", fs::perms::owner_read | fs::perms::owner_write);
  openOutput("glue.bat");
  writeLine("@echo off");
  writeText(std::string(600, 'y'));  // a full buffer goes out, into the file aside
  EXPECT_EQ(fileBytes("glue.bat"), "old content\r\n");
  closeOutput();
  EXPECT_EQ(fileBytes("glue.bat"), "@echo off\r\n" + std::string(600, 'y'));
  EXPECT_EQ(fs::status("glue.bat").permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(otherNames({"glue.bat"}), std::vector<std::string>{});
}

TEST_P(TextOutputAside, AHardLinkedOlderFileIsReplacedAndItsOtherNameKeepsItsBytes) {
  putFile("part1.bat", "rem the first job\r\n");
  fs::create_hard_link("part1.bat", "first-job.bat");
  openOutput("part1.bat");
  writeLine("rem part1.bat");
  closeOutput();
  EXPECT_EQ(fileBytes("part1.bat"), "rem part1.bat\r\n");
  EXPECT_EQ(fileBytes("first-job.bat"), "rem the first job\r\n");
  EXPECT_EQ(fs::hard_link_count("first-job.bat"), 1u);
}

TEST_P(TextOutputAside, NothingIsLeftAsideAndANewFileHasNoNameUntilItIsClosed) {
  openOutput("part2.bat");
  writeText(std::string(1500, 'z'));
  EXPECT_FALSE(fs::exists("part2.bat"));
  closeOutput();
  EXPECT_EQ(fileBytes("part2.bat"), std::string(1500, 'z'));
  EXPECT_EQ(otherNames({"part2.bat"}), std::vector<std::string>{});
}

// A run ended by a signal while a file is built aside: the older file stays as it was and
// nothing is left aside, also under a hidden name.
TEST_P(TextOutputAside, ASignalLeavesTheOlderFileAndNothingAside) {
  putFile("part1.bat", "rem the older job\r\n");
  for (const int signalNumber : {SIGTERM, SIGUSR1, SIGALRM}) {
    EXPECT_EXIT(
        {
          terminal::startTerminal({}, "");
          openOutput("part1.bat");
          writeText(std::string(700, 'n'));
          raise(signalNumber);
        },
        testing::KilledBySignal(signalNumber), ContainsPattern(""))
        << signalNumber;
    EXPECT_EQ(fileBytes("part1.bat"), "rem the older job\r\n");
    EXPECT_EQ(otherNames({"part1.bat"}), std::vector<std::string>{});
  }
}

// In the child of a death test: the report goes to standard error.
void reportToStandardError() {
  setReportChannel({.writeStandardOutput = [](std::string_view bytes) { std::cerr << bytes; },
                    .waitForKeyPress = nullptr});
}

void writeUnderAFileSizeLimit() {
  reportToStandardError();
  terminal::startTerminal({}, "");  // SIGXFSZ ignored: the limit is the write's error
  // One buffer's worth fits (and so does the report, which the death test keeps in a file).
  const rlimit oneBuffer{.rlim_cur = 512, .rlim_max = RLIM_INFINITY};
  setrlimit(RLIMIT_FSIZE, &oneBuffer);
  openOutput("part1.bat");
  writeText(std::string(1100, 'n'));
}

void closeAfterALinkWasPlanted() {
  reportToStandardError();
  openOutput("part1.bat");
  writeLine("rem part1.bat");
  fs::rename("part1.bat", "moved.bat");
  fs::create_symlink("moved.bat", "part1.bat");
  closeOutput();
}

std::string failureReport(const char* message) {
  return std::string("^\r\n") + message +
         " in module BANDJOBS at address [0-9A-F]{4}:[0-9A-F]{4}\r\n$";
}

// A failed run gives up the file aside, whatever made it fail: a full disk (here a file-size
// limit) while it is written, or a link planted under the name before the file takes it.
TEST_P(TextOutputAside, AFailureLeavesTheOlderFileAndNothingAside) {
  putFile("part1.bat", "rem the older job\r\n");
  EXPECT_EXIT(writeUnderAFileSizeLimit(), testing::ExitedWithCode(kFailureExitStatus),
              failureReport("Disk full"));
  EXPECT_EQ(fileBytes("part1.bat"), "rem the older job\r\n");
  EXPECT_EQ(otherNames({"part1.bat"}), std::vector<std::string>{});
  EXPECT_EXIT(closeAfterALinkWasPlanted(), testing::ExitedWithCode(kFailureExitStatus),
              failureReport("Path/File access error"));
  EXPECT_TRUE(fs::is_symlink("part1.bat"));
  EXPECT_EQ(fileBytes("moved.bat"), "rem the older job\r\n");
  EXPECT_EQ(otherNames({"part1.bat", "moved.bat"}), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(BothWays, TextOutputAside,
                         testing::Values(bandfarm::AsideMode::unnamedWherePossible,
                                         bandfarm::AsideMode::namedOnly),
                         [](const testing::TestParamInfo<bandfarm::AsideMode>& info) {
                           return info.param == bandfarm::AsideMode::namedOnly
                                      ? std::string("Named")
                                      : std::string("Unnamed");
                         });

TEST_F(TextOutput, NamesTakeBothSeparatorsAndDosDrivesMappedToHostDirectories) {
  fs::create_directories("drive/glue");
  fs::create_directories("sub");
  setenv("DOS_DRIVE_Q", (scratch_.path() / "drive").c_str(), 1);
  for (const char* name : {"q:\\glue\\a.bat", "Q:/glue/b.bat", "q:c.bat", "sub\\d.bat"}) {
    openOutput(name);
    writeLine(name);
    closeOutput();
  }
  unsetenv("DOS_DRIVE_Q");
  EXPECT_EQ(fileBytes("drive/glue/a.bat"), "q:\\glue\\a.bat\r\n");
  EXPECT_EQ(fileBytes("drive/glue/b.bat"), "Q:/glue/b.bat\r\n");
  EXPECT_EQ(fileBytes("drive/c.bat"), "q:c.bat\r\n");
  EXPECT_EQ(fileBytes("sub/d.bat"), "sub\\d.bat\r\n");
}

TEST_F(TextOutputFailure, NamesAreCheckedBeforeAnyFileIsTouched) {
  struct Case {
    std::string name;
    const char* message;
  } const cases[] = {
      {"", "Bad file name or number"},
      {"a+b.bat", "Bad file name"},
      {"a,b.bat", "Bad file name"},
      {"a;b.bat", "Bad file name"},
      {"a<b.bat", "Bad file name"},
      {"a=b.bat", "Bad file name"},
      {"a>b.bat", "Bad file name"},
      {"a[b.bat", "Bad file name"},
      {"a]b.bat", "Bad file name"},
      {"a|b.bat", "Bad file name"},
      {"a\"b.bat", "Bad file name"},
      {"ab:c.bat", "Bad file name"},
      {"a\tb.bat", "Bad file name"},
      {"sub\\a?.bat", "Bad file name"},
      {"sub/a*.bat", "Bad file name"},
      {std::string(5000, 'n'), "Bad file name"},
      {"x:\\glue\\glue.bat", "Device unavailable"},
      {"x:glue.bat", "Device unavailable"},
      // Wildcards count only in the file's own name; this directory simply does not exist.
      {"su*b\\a.bat", "Path not found"},
  };
  unsetenv("DOS_DRIVE_X");
  for (const Case& c : cases) {
    EXPECT_EXIT((reportToStandardError(), openOutput(c.name)),
                testing::ExitedWithCode(kFailureExitStatus), ContainsPattern(report(c.message)))
        << c.name;
  }
  EXPECT_TRUE(std::filesystem::is_empty(scratch_.path()));
}

TEST_F(TextOutputFailure, OpeningReportsWhatStandsInTheWay) {
  std::filesystem::create_directory("dir.bat");
  putFile("file.txt", "a file, not a directory\r\n");
  putFile("target.txt", "kept\r\n");
  std::filesystem::create_symlink("target.txt", "link.bat");
  std::filesystem::create_symlink("nowhere.txt", "dangling.bat");
  ASSERT_EQ(mkfifo("fifo.bat", 0666), 0);
  struct Case {
    const char* name;
    const char* message;
  } const cases[] = {
      {"missing\\glue.bat", "Path not found"},    {"file.txt\\glue.bat", "Path not found"},
      {"dir.bat", "Path/File access error"},      {"link.bat", "Path/File access error"},
      {"dangling.bat", "Path/File access error"}, {"fifo.bat", "Path/File access error"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT((reportToStandardError(), openOutput(c.name)),
                testing::ExitedWithCode(kFailureExitStatus), ContainsPattern(report(c.message)))
        << c.name;
  }
  EXPECT_EQ(fileBytes("target.txt"), "kept\r\n");
  EXPECT_FALSE(std::filesystem::exists("nowhere.txt"));
  EXPECT_TRUE(std::filesystem::is_fifo("fifo.bat"));
}

}  // namespace
}  // namespace bandjobs
