/*
 * Builds files aside and moves them onto a target: create, write through the handle, then commit,
 * or destroy the object to give the new file up. The parameterized tests run once for each
 * AsideMode and expect the same outcome from both. They compare contents, permission bits and the
 * whole directory listing, since a hidden leftover would show only there. The later tests look at
 * the hidden names and at the registered unfinished names, which a signal handler can clear away.
 */
#include "common/replacement_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>

#include "support/scratch_directory.h"

namespace bandfarm {
namespace {

namespace fs = std::filesystem;
using test_support::fileBytes;
using test_support::putFile;

// Every entry of the current directory, hidden ones included (what `ls -A` shows).
std::set<std::string> entries() {
  // The iterator leaves out just "." and "..", so a hidden leftover makes an exact comparison with
  // this set fail.
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

mode_t permissionBits(const std::string& path) {
  // lstat looks at the entry itself and does not follow a link. The mask 07777 drops the file type
  // and keeps the set-id and sticky bits beside the usual nine.
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

mode_t currentUmask() {
  // The umask can be read only by setting it, so it is 0 for a moment and then put back.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

void writeAll(const ReplacementFile& file, const std::string& bytes) {
  // A short write fails too. ASSERT leaves just this function, so the calling test goes on to its
  // own checks.
  ASSERT_EQ(::write(static_cast<int>(file.handle()), bytes.data(), bytes.size()),
            static_cast<ssize_t>(bytes.size()));
}

std::unique_ptr<ReplacementFile> created(const std::string& target, AsideMode mode) {
  // Starts as Other, so that Ok can come only from create. The result may still be null, which
  // each caller checks before using it.
  FileStatus status = FileStatus::Other;
  std::unique_ptr<ReplacementFile> file = ReplacementFile::create(target, status, mode);
  EXPECT_EQ(status, FileStatus::Ok);
  EXPECT_NE(file, nullptr);
  return file;
}

// Both ways of building aside must behave alike; the named one is the path of NFS and SMB.
class Replacement : public testing::TestWithParam<AsideMode> {
 protected:
  // Made before the test body and destroyed after it, so a file object local to the body is gone
  // before its directory is.
  test_support::ScratchDirectory scratch_;
};

INSTANTIATE_TEST_SUITE_P(BothAsideModes, Replacement,
                         testing::Values(AsideMode::unnamedWherePossible, AsideMode::namedOnly),
                         [](const testing::TestParamInfo<AsideMode>& info) {
                           // gtest puts this into the test's name, where letters and digits are
                           // allowed but no spaces or dashes.
                           return info.param == AsideMode::namedOnly ? "Named" : "Unnamed";
                         });

TEST_P(Replacement, NewFileTakesItsNameWithTheUmasksBitsAndNothingElseIsLeft) {
  auto file = created("picture.tga", GetParam());
  ASSERT_NE(file, nullptr);
  writeAll(*file, "new bytes");
  EXPECT_FALSE(fs::exists("picture.tga"));
  ASSERT_EQ(file->commit(), FileStatus::Ok);
  EXPECT_EQ(fileBytes("picture.tga"), "new bytes");
  // With a umask of 022 this is 0666 & ~022 = 0644.
  EXPECT_EQ(permissionBits("picture.tga"), 0666 & ~currentUmask());
  // Destroying a committed file must not take the target away again, so the object goes before the
  // listing.
  file.reset();
  EXPECT_EQ(entries(), std::set<std::string>{"picture.tga"});
}

TEST_P(Replacement, OlderFileIsReplacedWholeAndKeepsItsPermissionBits) {
  // 0644 is what a umask of 022 gives anyway. 0600 and 0751 show that the bits come from the older
  // file, and 0751 has execute bits that a new file would not get.
  for (const mode_t bits : {mode_t{0600}, mode_t{0751}, mode_t{0644}}) {
    // The older content is longer, so writing over it without cutting it off would leave its tail
    // behind.
    putFile("glue.bat", "older content, longer than the new");
    ASSERT_EQ(::chmod("glue.bat", bits), 0);
    auto file = created("glue.bat", GetParam());
    ASSERT_NE(file, nullptr);
    writeAll(*file, "new");
    EXPECT_EQ(fileBytes("glue.bat"), "older content, longer than the new");
    ASSERT_EQ(file->commit(), FileStatus::Ok);
    EXPECT_EQ(fileBytes("glue.bat"), "new");
    EXPECT_EQ(permissionBits("glue.bat"), bits) << std::oct << bits;
    file.reset();
    EXPECT_EQ(entries(), std::set<std::string>{"glue.bat"});
  }
}

TEST_P(Replacement, HardLinksOtherNameKeepsItsBytes) {
  fs::create_directory("job1");
  putFile("job1/part1.bat", "job1's batch file");
  fs::create_directory("job2");
  // Both names now lead to the same file, so writing into it in place would change job1's bytes as
  // well.
  fs::create_hard_link("job1/part1.bat", "job2/part1.bat");
  auto file = created("job2/part1.bat", GetParam());
  ASSERT_NE(file, nullptr);
  writeAll(*file, "job2's batch file");
  ASSERT_EQ(file->commit(), FileStatus::Ok);
  EXPECT_EQ(fileBytes("job2/part1.bat"), "job2's batch file");
  EXPECT_EQ(fileBytes("job1/part1.bat"), "job1's batch file");
  // The count falls from 2 to 1 because job2's name has moved to the new file.
  EXPECT_EQ(fs::hard_link_count("job1/part1.bat"), 1U);
}

TEST_P(Replacement, DestroyedWithoutCommitLeavesTheOlderFileAndNothingElse) {
  putFile("chess.TGA", "older picture");
  {
    auto file = created("chess.TGA", GetParam());
    ASSERT_NE(file, nullptr);
    writeAll(*file, "half a picture");
  }
  EXPECT_EQ(fileBytes("chess.TGA"), "older picture");
  EXPECT_EQ(entries(), std::set<std::string>{"chess.TGA"});
}

TEST_P(Replacement, TargetInAnotherDirectoryIsBuiltThere) {
  fs::create_directory("glue");
  auto file = created("glue/chess.TGA", GetParam());
  ASSERT_NE(file, nullptr);
  writeAll(*file, "picture");
  // Only the named way surely has an entry to see at this point. It must be in the target's
  // directory, because a rename cannot cross to another file system.
  if (GetParam() == AsideMode::namedOnly) {
    EXPECT_EQ(entries(), std::set<std::string>{"glue"});
    EXPECT_EQ(std::distance(fs::directory_iterator("glue"), fs::directory_iterator()), 1);
  }
  ASSERT_EQ(file->commit(), FileStatus::Ok);
  EXPECT_EQ(fileBytes("glue/chess.TGA"), "picture");
  EXPECT_EQ(std::distance(fs::directory_iterator("glue"), fs::directory_iterator()), 1);
}

// What cannot be replaced as a file is refused before anything is made.
struct RefusedTarget {
  const char* name;
  // Puts the entry under the name "target", which the tests create, commit to and remove by that
  // fixed name.
  void (*plant)();
  FileStatus expected;
};

// The file behind the link has known bytes, so a write that followed the link would be noticed.
void plantSymbolicLink() {
  putFile("elsewhere", "the link's file");
  fs::create_symlink("elsewhere", "target");
}
// A check that follows links would find nothing here and take the name for free; the link itself
// has to be looked at.
void plantDanglingLink() { fs::create_symlink("nowhere", "target"); }
// An ordinary open of a FIFO for writing waits for a reader, so an open made without regard to the
// kind could hang the test.
void plantFifo() { ASSERT_EQ(::mkfifo("target", 0644), 0); }
void plantDirectory() { fs::create_directory("target"); }

const RefusedTarget kRefusedTargets[] = {
    {"SymbolicLink", plantSymbolicLink, FileStatus::SymbolicLink},
    {"DanglingLink", plantDanglingLink, FileStatus::SymbolicLink},
    {"Fifo", plantFifo, FileStatus::AccessDenied},
    {"Directory", plantDirectory, FileStatus::AccessDenied},
};

TEST_P(Replacement, RefusesWhatIsNotARegularFileAtCreate) {
  for (const RefusedTarget& refused : kRefusedTargets) {
    SCOPED_TRACE(refused.name);
    refused.plant();
    // The listing before the call is the measure: a refusal must neither remove what was planted
    // nor leave an aside file.
    const std::set<std::string> before = entries();
    FileStatus status = FileStatus::Ok;
    EXPECT_EQ(ReplacementFile::create("target", status, GetParam()), nullptr);
    EXPECT_EQ(status, refused.expected);
    EXPECT_EQ(entries(), before);
    // remove_all takes away a link and not its file, so "elsewhere" is removed separately. Where
    // that file is missing, remove returns false without an error.
    fs::remove_all("target");
    fs::remove("elsewhere");
  }
}

TEST_P(Replacement, RefusesWhatIsPlantedUnderTheNameBeforeTheCommit) {
  for (const RefusedTarget& refused : kRefusedTargets) {
    SCOPED_TRACE(refused.name);
    // The name is still free here, so create succeeds and the refusal is left to commit.
    auto file = created("target", GetParam());
    ASSERT_NE(file, nullptr);
    writeAll(*file, "new");
    refused.plant();
    const fs::file_status planted = fs::symlink_status("target");
    EXPECT_EQ(file->commit(), refused.expected);
    file.reset();
    // Compared after the reset, so neither the refused commit nor the destructor may have removed
    // or replaced the planted entry.
    EXPECT_EQ(fs::symlink_status("target").type(), planted.type());
    if (fs::exists("elsewhere")) {
      EXPECT_EQ(fileBytes("elsewhere"), "the link's file");
    }
    // "elsewhere" exists only in the SymbolicLink row, so the expected listing is built row by
    // row.
    std::set<std::string> expected{"target"};
    if (fs::exists("elsewhere")) expected.insert("elsewhere");
    EXPECT_EQ(entries(), expected);
    fs::remove_all("target");
    fs::remove("elsewhere");
  }
}

TEST_P(Replacement, MissingDirectoryIsDirectoryMissing) {
  FileStatus status = FileStatus::Ok;
  EXPECT_EQ(ReplacementFile::create("no/such/dir/glue.bat", status, GetParam()), nullptr);
  EXPECT_EQ(status, FileStatus::DirectoryMissing);
}

// Root ignores permission bits, so an immutable file stands for one that may not be written.
TEST_P(Replacement, RefusesAnImmutableOlderFileAndLeavesIt) {
  putFile("glue.bat", "older");
  // Setting the flag needs the right privilege as well as a file system that knows it; where it
  // fails, the test is skipped.
  if (std::system("chattr +i glue.bat 2>/dev/null") != 0) {
    GTEST_SKIP() << "this file system has no immutable files";
  }
  FileStatus status = FileStatus::Ok;
  EXPECT_EQ(ReplacementFile::create("glue.bat", status, GetParam()), nullptr);
  EXPECT_EQ(status, FileStatus::AccessDenied);
  // An immutable file cannot be deleted, so the flag must be off before the scratch directory is
  // cleared. The checks above use EXPECT, so a failure there still reaches this line.
  EXPECT_EQ(std::system("chattr -i glue.bat"), 0);
  EXPECT_EQ(fileBytes("glue.bat"), "older");
  EXPECT_EQ(entries(), std::set<std::string>{"glue.bat"});
}

TEST_P(Replacement, ImmutableFilePlantedBeforeTheCommitIsRefused) {
  auto file = created("glue.bat", GetParam());
  ASSERT_NE(file, nullptr);
  putFile("glue.bat", "planted");
  // The flag is set after create has accepted the free name, so only the commit meets it.
  if (std::system("chattr +i glue.bat 2>/dev/null") != 0) {
    GTEST_SKIP() << "this file system has no immutable files";
  }
  EXPECT_EQ(file->commit(), FileStatus::AccessDenied);
  file.reset();
  EXPECT_EQ(std::system("chattr -i glue.bat"), 0);
  EXPECT_EQ(fileBytes("glue.bat"), "planted");
  EXPECT_EQ(entries(), std::set<std::string>{"glue.bat"});
}

TEST(ReplacementAside, UnnamedFileHasNoNameWhileItIsBuilt) {
  test_support::ScratchDirectory scratch;
  auto file = created("picture.tga", AsideMode::unnamedWherePossible);
  ASSERT_NE(file, nullptr);
  writeAll(*file, "rows");
  // The older entries play no part here: an empty listing expects the scratch directory's file
  // system to allow files without a name.
  EXPECT_EQ(entries(), std::set<std::string>{});
  ASSERT_EQ(file->commit(), FileStatus::Ok);
  EXPECT_EQ(entries(), std::set<std::string>{"picture.tga"});
}

TEST(ReplacementAside, NamedFileIsHiddenBesideTheTargetWhileItIsBuilt) {
  test_support::ScratchDirectory scratch;
  auto file = created("picture.tga", AsideMode::namedOnly);
  ASSERT_NE(file, nullptr);
  const std::set<std::string> building = entries();
  ASSERT_EQ(building.size(), 1U);
  EXPECT_EQ(building.begin()->front(), '.');
  // The process id in the name keeps two programs that build the same target at once apart.
  EXPECT_NE(building.begin()->find(std::to_string(::getpid())), std::string::npos);
}

TEST(HiddenNameBeside, IsHiddenInTheTargetsDirectoryAndNeverRepeats) {
  const std::string first = hiddenNameBeside("glue/chess.TGA", "bandcat-unfinished");
  const std::string second = hiddenNameBeside("glue/chess.TGA", "bandcat-unfinished");
  // rfind with position 0 can match only at the start, so this asks whether the name begins with
  // the prefix.
  EXPECT_EQ(first.rfind("glue/.bandcat-unfinished-" + std::to_string(::getpid()) + "-", 0), 0U)
      << first;
  EXPECT_NE(first, second);
  EXPECT_EQ(hiddenNameBeside("chess.TGA", "x").rfind(".x-", 0), 0U);
  // A target in the root directory keeps its slash; without it the hidden file would land in the
  // current directory.
  EXPECT_EQ(hiddenNameBeside("/chess.TGA", "x").rfind("/.x-", 0), 0U);
}

TEST(UnfinishedName, IsRemovedAtItsEnd) {
  test_support::ScratchDirectory scratch;
  {
    // The name is registered before the file exists, so there is no moment when the file is there
    // but unknown to the cleanup.
    const UnfinishedName name("part1.tga");
    putFile("part1.tga", "half a band");
  }
  EXPECT_EQ(entries(), std::set<std::string>{});
}

TEST(UnfinishedName, RemoveUnfinishedFilesRemovesEveryRegisteredNameAndNoOther) {
  test_support::ScratchDirectory scratch;
  putFile("kept.tga", "not registered");
  const UnfinishedName first("part1.tga");
  putFile("part1.tga", "");
  {
    // This object ends at once and without a file, so its destructor must cope with a missing name
    // and also forget it. The part2.tga made later is then nobody's to remove.
    const UnfinishedName gone("part2.tga");
  }
  const UnfinishedName third("part3.tga");
  putFile("part3.tga", "");
  putFile("part2.tga", "made again after its name was forgotten");
  // Called while two objects are still alive; their destructors later find the files already gone.
  removeUnfinishedFiles();
  EXPECT_EQ(entries(), (std::set<std::string>{"kept.tga", "part2.tga"}));
}

// A process ended by a signal whose handler calls removeUnfinishedFiles leaves nothing, at
// whatever moment the signal comes.
TEST(UnfinishedName, SignalHandlerLeavesNothingOfTheNamedFile) {
  test_support::ScratchDirectory scratch;
  // The delay runs through 0, 1, 2, 3 and 4 ms, four times each, to catch the child at different
  // steps of create and commit.
  for (int round = 0; round < 20; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      struct sigaction removeAndEnd {};
      // After the cleanup the default action is restored and the signal raised again, so that the
      // wait status names SIGUSR1. The signal is blocked inside its own handler and takes effect
      // when that returns.
      removeAndEnd.sa_handler = [](int signalNumber) {
        removeUnfinishedFiles();
        ::signal(signalNumber, SIG_DFL);
        ::raise(signalNumber);
      };
      ::sigaction(SIGUSR1, &removeAndEnd, nullptr);
      // Never left except through the signal, so the forked copy does not run on into the rest of
      // the tests. A signal before the handler is set ends the child by default, with nothing made
      // yet.
      for (;;) {
        FileStatus status = FileStatus::Ok;
        auto file = ReplacementFile::create("picture.tga", status, AsideMode::namedOnly);
        if (file) static_cast<void>(file->commit());
      }
    }
    ::usleep(1000 * (round % 5));
    ::kill(child, SIGUSR1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGUSR1);
    std::set<std::string> left = entries();
    // Whether the picture exists depends on whether a commit was finished before the signal, so
    // either case is accepted.
    left.erase("picture.tga");
    EXPECT_EQ(left, std::set<std::string>{}) << "round " << round;
  }
}

}  // namespace
}  // namespace bandfarm
