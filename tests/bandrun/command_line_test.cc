#include "bandrun/command_line.h"

#include <gtest/gtest.h>

namespace bandrun {
namespace {

using Words = std::vector<std::string>;

std::optional<CommandLine> read(const Words& words) { return readCommandLine(words); }

TEST(CommandLine, ReadsEachCommandAndItsOptions) {
  EXPECT_EQ(read({"--help"})->command, Command::help);
  EXPECT_EQ(read({"--version"})->command, Command::version);

  const auto part = read({"part", "3"});
  EXPECT_EQ(part->command, Command::part);
  EXPECT_EQ(part->part, 3);
  EXPECT_TRUE(part->glue);
  EXPECT_FALSE(read({"part", "3", "--no-glue"})->glue);

  EXPECT_EQ(read({"glue"})->timeoutSeconds, std::nullopt);
  EXPECT_EQ(read({"glue", "--timeout", "1"})->timeoutSeconds, 1);
  EXPECT_EQ(read({"glue", "--timeout", "0"})->timeoutSeconds, 0);

  EXPECT_EQ(read({"local"})->jobs, std::nullopt);
  EXPECT_EQ(read({"local", "-j", "2"})->jobs, 2);
  EXPECT_EQ(read({"local", "-j4"})->jobs, 4);

  const auto slurm = read({"slurm", "--wait", "--", "--partition=render", "-o", "log-%j"});
  EXPECT_EQ(slurm->command, Command::slurm);
  EXPECT_TRUE(slurm->wait);
  EXPECT_EQ(slurm->sbatchOptions, (Words{"--partition=render", "-o", "log-%j"}));
  EXPECT_FALSE(read({"slurm"})->wait);
  EXPECT_TRUE(read({"slurm", "--"})->sbatchOptions.empty());

  EXPECT_EQ(read({"status"})->command, Command::status);
  EXPECT_FALSE(read({"status"})->json);
  EXPECT_TRUE(read({"status", "--json"})->json);
  EXPECT_EQ(read({"preview"})->command, Command::preview);
  EXPECT_EQ(read({"preview"})->previewName, std::nullopt);
  EXPECT_EQ(read({"preview", "look.tga"})->previewName, "look.tga");
}

TEST(CommandLine, RefusesWhatMakesNoCommand) {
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
      {"status", "--jsn"},
      {"status", "--json", "--json"},
      {"preview", "a.tga", "b.tga"},
      {"preview", "--json"},
      {"preview", ""},
  };
  for (const Words& words : refused) {
    std::string shown;
    for (const std::string& word : words) shown += "[" + word + "]";
    EXPECT_EQ(read(words), std::nullopt) << shown;
  }
}

}  // namespace
}  // namespace bandrun
