// The checks of a whole job before its first render: `local` and `part N` for any part refuse
// a job that could never end, naming what is wrong, before anything is started.
#include "bandrun/job_checks.h"

#include <gtest/gtest.h>

#include "bandrun/local_run.h"
#include "bandrun/part_run.h"
#include "memory_machine.h"

namespace bandrun {
namespace {

// A 3-part job in /srv/job whose last part glues in c:\job; drive C is /mnt/c.
void putJobGluingOnDriveC(testing::MemoryHost& host) {
  host.directory = "/srv/job";
  host.directories = {"/srv/job", "/mnt/c/job"};
  host.drives['C'] = "/mnt/c";
  for (int part = 1; part <= 3; ++part) {
    host.files["/srv/job/part" + std::to_string(part) + ".bat"] =
        testing::partFile(part, 3, "c:\\job\\");
  }
  host.files["/srv/job/glue.bat"] = testing::glueFile(3, true);
}

struct JobCase {
  const char* name;
  std::function<void(testing::MemoryHost&)> edit;
  const char* refusal;
};

const JobCase kRefusedJobs[] = {
    {"GlueElsewhere", [](testing::MemoryHost&) {},
     "bandrun: the parts write their flag files in /srv/job, but part3.bat glues in /mnt/c/job, "
     "where the glue would wait for them for ever: run the job from /mnt/c/job, or write it with "
     "GLUE unset\n"},
    {"FlagThatNoPartWrites",
     [](testing::MemoryHost& host) {
       host.links["/mnt/c/job"] = "/srv/job";
       host.files["/srv/job/glue.bat"] = testing::glueFile(4, true);
     },
     "bandrun: /mnt/c/job/glue.bat waits for tga4done.flg, which no part of part1.bat ... "
     "part3.bat writes: it would wait for ever\n"},
    {"ChangeToAMissingDirectory",
     [](testing::MemoryHost& host) { host.directories.erase("/mnt/c/job"); },
     "bandrun: part3.bat: the directory /mnt/c/job does not exist\n"},
    {"SceneOnAMissingDrive",
     [](testing::MemoryHost& host) {
       host.links["/mnt/c/job"] = "/srv/job";
       host.files["/srv/job/part2.bat"] = testing::crlf(
           {"POVRAY -w64 -h48 -iq:\\chess.pov -opart2.tga -s16 -e32", "echo Done. > TGA2DONE.FLG"});
     },
     "bandrun: part2.bat: q:\\chess.pov is on drive q:, which does not exist here (DOS_DRIVE_Q "
     "names no directory)\n"},
};

class RefusedJobs : public ::testing::TestWithParam<JobCase> {};

TEST_P(RefusedJobs, AreRefusedByLocalAndByEveryPartBeforeAnyRender) {
  for (int part = 0; part <= 3; ++part) {  // 0: local
    testing::MemoryMachine memory;
    putJobGluingOnDriveC(memory.host);
    GetParam().edit(memory.host);
    const Outcome failed = part == 0 ? runLocal(memory.machine, {})
                                     : runPart(memory.machine, part, true);
    ASSERT_TRUE(failed) << "part " << part;
    EXPECT_EQ(failed->status, kExitFailed);
    EXPECT_EQ(failed->message, GetParam().refusal) << "part " << part;
    EXPECT_TRUE(memory.programs.started.empty()) << "part " << part;
  }
}

INSTANTIATE_TEST_SUITE_P(Checks, RefusedJobs, ::testing::ValuesIn(kRefusedJobs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JobChecks, TheGlueDirectoryReachedThroughADriveIsTheJobsOwn) {
  testing::MemoryMachine memory;
  putJobGluingOnDriveC(memory.host);
  memory.host.links["/mnt/c/job"] = "/srv/job";  // DOS_DRIVE_C points at the share's mount
  EXPECT_EQ(runLocal(memory.machine, {}), std::nullopt)
      << memory.console.failures;
  EXPECT_EQ(memory.programs.started.size(), 4u);  // three renders and bandcat
}

}  // namespace
}  // namespace bandrun
