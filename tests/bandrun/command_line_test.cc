/*
 * Passes lists of words, without the program's own name, to readCommandLine and checks both the
 * fields of accepted lines and the messages of refused ones. Accepted lines and plain refusals go
 * through the local helper, which reduces the result to an optional. The last test calls the
 * reader directly because it needs the failure's status and text.
 */
#include "bandrun/command_line.h"

#include <gtest/gtest.h>

namespace bandrun {
namespace {

using Words = std::vector<std::string>;

// An empty result means refused, and the reason is dropped. The command line is returned by value,
// so a test can read a field straight from the call; doing that requires words that are accepted.
std::optional<CommandLine> read(const Words& words) {
  Result<CommandLine> line = readCommandLine(words);
  if (failureOf(line) != nullptr) return std::nullopt;
  return std::get<CommandLine>(line);
}

TEST(CommandLine, ReadsEachCommandAndItsOptions) {
  EXPECT_EQ(read({"--help"})->command, Command::help);
  EXPECT_EQ(read({"--version"})->command, Command::version);

  const auto part = read({"part", "3"});
  EXPECT_EQ(part->command, Command::part);
  EXPECT_EQ(part->part, 3);
  // The glue follows a part unless --no-glue is given, so the field starts out true.
  EXPECT_TRUE(part->glue);
  EXPECT_FALSE(read({"part", "3", "--no-glue"})->glue);
  const auto retried = read({"part", "2", "--retries", "3", "--no-glue"});
  EXPECT_EQ(retried->retries, 3);
  EXPECT_FALSE(retried->glue);
  // An option that was not given stays std::nullopt, which keeps it apart from an explicit 0 such
  // as --retries 0 further down.
  EXPECT_EQ(part->retries, std::nullopt);

  EXPECT_EQ(read({"glue"})->timeoutSeconds, std::nullopt);
  EXPECT_EQ(read({"glue", "--timeout", "1"})->timeoutSeconds, 1);
  // Zero is a valid time limit and differs from no limit at all. For -j, in contrast, 0 is
  // refused.
  EXPECT_EQ(read({"glue", "--timeout", "0"})->timeoutSeconds, 0);

  EXPECT_EQ(read({"local"})->jobs, std::nullopt);
  EXPECT_EQ(read({"local", "-j", "2"})->jobs, 2);
  // The number may follow -j as a word of its own or be joined to it.
  EXPECT_EQ(read({"local", "-j4"})->jobs, 4);
  const auto resumed = read({"local", "--resume", "-j", "2", "--retries", "0"});
  EXPECT_TRUE(resumed->resume);
  EXPECT_EQ(resumed->jobs, 2);
  EXPECT_EQ(resumed->retries, 0);
  EXPECT_FALSE(read({"local"})->resume);
  const auto fromBands = read({"glue", "--from-bands", "--timeout", "5"});
  EXPECT_TRUE(fromBands->fromBands);
  EXPECT_EQ(fromBands->timeoutSeconds, 5);

  // Words behind -- are handed on in their order and are not read as bandrun's options, so -o and
  // its value pass through.
  const auto slurm = read({"slurm", "--wait", "--", "--partition=render", "-o", "log-%j"});
  EXPECT_EQ(slurm->command, Command::slurm);
  EXPECT_TRUE(slurm->slurm.wait);
  EXPECT_EQ(slurm->slurm.sbatchOptions, (Words{"--partition=render", "-o", "log-%j"}));
  EXPECT_FALSE(read({"slurm"})->slurm.wait);
  // A -- with nothing behind it is accepted and gives an empty list.
  EXPECT_TRUE(read({"slurm", "--"})->slurm.sbatchOptions.empty());
  const auto limited = read({"slurm", "--parsable", "-j", "2", "--wait", "--", "-p", "x"});
  EXPECT_TRUE(limited->slurm.parsable);
  EXPECT_TRUE(limited->slurm.wait);
  EXPECT_EQ(limited->slurm.atOnce, 2);
  EXPECT_EQ(limited->slurm.sbatchOptions, (Words{"-p", "x"}));
  EXPECT_EQ(read({"slurm", "-j3"})->slurm.atOnce, 3);
  EXPECT_TRUE(read({"slurm", "--follow"})->slurm.follow);

  EXPECT_EQ(read({"reset"})->command, Command::reset);
  // For slurm, --resume and --retries end up in the slurm part of the command line and are read
  // there, not from the fields that local uses.
  const auto slurmResumed = read({"slurm", "--resume", "--retries", "2", "--wait"});
  EXPECT_TRUE(slurmResumed->slurm.resume);
  EXPECT_EQ(slurmResumed->slurm.retries, 2);

  EXPECT_EQ(read({"status"})->command, Command::status);
  EXPECT_FALSE(read({"status"})->json);
  EXPECT_TRUE(read({"status", "--json"})->json);
  EXPECT_EQ(read({"preview"})->command, Command::preview);
  EXPECT_EQ(read({"preview"})->previewName, std::nullopt);
  EXPECT_EQ(read({"preview", "look.tga"})->previewName, "look.tga");
}

TEST(CommandLine, RefusesWhatMakesNoCommand) {
  // Beside unknown words, the list covers missing and extra arguments, options given twice, and
  // options of another command, such as --resume with part. Numbers must fill the whole word: 2x
  // and 1.5 are refused, not cut to 2 and 1. An sbatch option without -- before it is refused too,
  // and so is --follow together with any option tried here.
  const Words refused[] = {
      {},
      {"--help", "part"},
      {"--version", "1"},
      {"render"},
      {"part"},
      {"part", "0"},
      {"part", "-1"},
      {"part", "two"},
      {"part", "2x"},
      {"part", "2", "--glue"},
      {"part", "2", "--no-glue", "extra"},
      {"glue", "--timeout"},
      {"glue", "--timeout", "-1"},
      {"glue", "--timeout", "1.5"},
      {"glue", "5"},
      {"local", "-j"},
      {"local", "-j", "0"},
      {"local", "-jx"},
      {"local", "2"},
      {"slurm", "--partition=render"},
      {"slurm", "--wait", "--wait"},
      {"slurm", "-j", "0"},
      {"slurm", "--follow", "--wait"},
      {"slurm", "--follow", "--", "-p", "x"},
      {"reset", "--all"},
      {"slurm", "--follow", "--resume"},
      {"slurm", "--retries", "1", "--retries", "1"},
      {"part", "1", "--retries"},
      {"part", "1", "--retries", "-1"},
      {"part", "1", "--retries", "1", "--retries", "2"},
      {"part", "1", "--resume"},
      {"local", "--resume", "--resume"},
      {"glue", "--from-bands", "--from-bands"},
      {"status", "--jsn"},
      {"status", "--json", "--json"},
      {"preview", "a.tga", "b.tga"},
      {"preview", "--json"},
      {"preview", ""},
  };
  for (const Words& words : refused) {
    std::string shown;
    // The brackets keep empty words visible if a case fails: preview with an empty name is shown
    // as [preview][].
    for (const std::string& word : words) shown += "[" + word + "]";
    EXPECT_EQ(read(words), std::nullopt) << shown;
  }
}

// Each refusal names the word that was not understood and points to --help, with status 2.
TEST(CommandLine, ARefusalNamesTheWordNotUnderstood) {
  // Where a number is wrong, the message quotes the value and not the whole word, so -jx is
  // reported as x. If the value is missing, the "not ..." part drops out, as for part alone.
  const struct {
    Words words;
    const char* message;
  } kRefusals[] = {
      {{"slurm", "--wat"}, "bandrun: unknown option --wat (see bandrun --help)\n"},
      {{"--wat"}, "bandrun: unknown option --wat (see bandrun --help)\n"},
      {{"render"}, "bandrun: unknown command render (see bandrun --help)\n"},
      {{"--help", "part"}, "bandrun: unexpected argument part (see bandrun --help)\n"},
      {{"part", "2", "--glue"}, "bandrun: unknown option --glue (see bandrun --help)\n"},
      {{"part", "two"},
       "bandrun: part takes a whole number from 1 up, not two (see bandrun --help)\n"},
      {{"part"}, "bandrun: part takes a whole number from 1 up (see bandrun --help)\n"},
      {{"glue", "--timeout", "1.5"},
       "bandrun: --timeout takes a whole number from 0 up, not 1.5 (see bandrun --help)\n"},
      {{"local", "-jx"},
       "bandrun: -j takes a whole number from 1 up, not x (see bandrun --help)\n"},
      {{"local", "2"}, "bandrun: unexpected argument 2 (see bandrun --help)\n"},
      {{"slurm", "--parsable", "--follow"},
       "bandrun: slurm --follow submits nothing and takes no other option (see bandrun --help)\n"},
  };
  for (const auto& refusal : kRefusals) {
    const Result<CommandLine> line = readCommandLine(refusal.words);
    ASSERT_TRUE(failureOf(line)) << refusal.message;
    // A wrong command line has its own status, apart from the kExitFailed that a failed run gives.
    EXPECT_EQ(failureOf(line)->status, kExitUsage);
    EXPECT_EQ(failureOf(line)->message, refusal.message);
  }
}

}  // namespace
}  // namespace bandrun
