// Child processes on Windows: arguments that come through as given, exit statuses, stops.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/process.h"

namespace bandfarm {
namespace {

// What the child wrote on its standard output, which it shares with this test.
std::string childOutput(const std::vector<std::string>& arguments, ProcessEnd& end) {
  char name[MAX_PATH];
  char directory[MAX_PATH];
  ::GetTempPathA(MAX_PATH, directory);
  ::GetTempFileNameA(directory, "arg", 0, name);
  // From here until the second freopen, whatever this process prints on stdout also lands in the
  // file. Binary mode adds no carriage returns of its own.
  std::FILE* output = std::freopen(name, "wb", stdout);
  EXPECT_NE(output, nullptr);
  const ProcessStart started = startProcess(arguments);
  EXPECT_TRUE(started.started());
  // A failed start leaves nothing to wait for, so the end stays at its default and the text should
  // be empty.
  end = started.started() ? waitForProcess(started.id) : ProcessEnd{};
  EXPECT_NE(std::freopen("NUL", "w", stdout), nullptr);  // the test's own output is done
  std::string text;
  if (std::FILE* back = std::fopen(name, "rb")) {
    char buffer[4096];
    // The file is read in binary too, so "\r\n" comes back as two characters, as the expected text
    // has it. The loop ends at the first read that gives no bytes.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, back)) > 0;) {
      text.append(buffer, got);
    }
    std::fclose(back);
  }
  ::DeleteFileA(name);
  return text;
}

// Windows hands a child one command line, so the quoting must survive the child's own splitting.
// An argument with spaces that ends in a backslash is the hard case: inside quotes that backslash
// would escape the closing quote and draw in the next argument unless it is doubled.
TEST(StartProcess, EveryArgumentComesThroughAsTheCRuntimeSplitsIt) {
  const struct {
    const char* argument;
  } cases[] = {
      {"plain"},
      {"two words"},
      {""},
      {"+W640"},
      {"-iC:\\scenes\\chess.pov"},
      {"ends in a backslash\\"},
      {"ends in two\\\\"},
      {"a \"quoted\" word"},
      {"\\\"backslash before a quote"},
      {"tab\there"},
      {"\"\""},
      {"trailing\\\\\\"},
  };
  // The program's own path comes first but is not in the expected output, which starts with the
  // first row.
  std::vector<std::string> arguments{SHOW_ARGUMENTS_PATH};
  std::string expected;
  for (const auto& each : cases) {
    arguments.push_back(each.argument);
    expected += std::string("[") + each.argument + "]\r\n";  // printf in text mode
  }
  ProcessEnd end;
  EXPECT_EQ(childOutput(arguments, end), expected);
  EXPECT_EQ(end.kind, EndKind::exited);
  // The helper's exit status is expected to be the number of arguments it received without its own
  // name, 12 for this table. An empty argument that got lost would make it 11.
  EXPECT_EQ(end.value, static_cast<int>(std::size(cases)));
}

TEST(StartProcess, ReportsAProgramThatIsNotThere) {
  const struct {
    const char* program;
    StartFault fault;
  } cases[] = {
      {"no-such-program-anywhere", StartFault::notFound},
      {"C:\\no\\such\\directory\\renderer.exe", StartFault::notFound},
  };
  for (const auto& each : cases) {
    const std::vector<std::string> arguments{each.program, "x"};
    EXPECT_EQ(startProcess(arguments).fault, each.fault) << each.program;
  }
}

TEST(StartProcess, FindsAProgramOnThePathWithoutItsExtension) {
  // The name stands without ".exe". The separate arguments "exit" and "9" reach cmd as the one
  // command "exit 9".
  const std::vector<std::string> arguments{"cmd", "/c", "exit", "9"};
  const ProcessStart started = startProcess(arguments);
  ASSERT_TRUE(started.started());
  const ProcessEnd end = waitForProcess(started.id);
  EXPECT_EQ(end.kind, EndKind::exited);
  EXPECT_EQ(end.value, 9);
  EXPECT_FALSE(end.succeeded());
}

TEST(WaitForAnyProcess, TakesTheOneThatEndsFirstAndLeavesTheOther) {
  const std::vector<std::string> sleeper{SHOW_ARGUMENTS_PATH, "--sleep"};
  const std::vector<std::string> quick{"cmd", "/c", "exit", "4"};
  const ProcessStart slow = startProcess(sleeper);
  const ProcessStart fast = startProcess(quick);
  ASSERT_TRUE(slow.started());
  ASSERT_TRUE(fast.started());
  // The slow child stands first, so taking the first entry instead of the first to end would give
  // the wrong id.
  const std::vector<ProcessId> running{slow.id, fast.id};
  const EndedProcess first = waitForAnyProcess(running);
  EXPECT_EQ(first.id, fast.id);
  EXPECT_EQ(first.end.value, 4);
  const auto before = std::chrono::steady_clock::now();
  const ProcessEnd stopped = stopProcess(slow.id);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10));
  // Windows has no signal to report here, so the test asks only that a stopped child does not
  // count as a success.
  EXPECT_FALSE(stopped.succeeded());
}

}  // namespace
}  // namespace bandfarm
