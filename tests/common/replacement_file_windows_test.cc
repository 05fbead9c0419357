// The whole-file replacement on Windows: a hidden file beside the target, moved over it whole
// once committed, deleted on every other end.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "common/replacement_file.h"
#include "support/scratch_directory.h"

namespace bandfarm {
namespace {

namespace fs = std::filesystem;
using test_support::fileBytes;
using test_support::putFile;

// Every entry of the current directory, hidden ones included.
std::set<std::string> entries() {
  // The iterator does not skip entries with the hidden attribute, so an aside file is counted like
  // any other.
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

void writeAll(const ReplacementFile& file, const std::string& bytes) {
  // WriteFile can succeed with fewer bytes than asked, so the count is compared as well as the
  // result. The handle is kept as an integer and is turned back into a HANDLE for the call.
  DWORD put = 0;
  ASSERT_NE(::WriteFile(reinterpret_cast<HANDLE>(file.handle()), bytes.data(),
                        static_cast<DWORD>(bytes.size()), &put, nullptr),
            0);
  ASSERT_EQ(put, bytes.size());
}

std::unique_ptr<ReplacementFile> created(const std::string& target) {
  // The wrong value at the start makes a create that leaves the status untouched fail the check
  // for Ok.
  FileStatus status = FileStatus::Other;
  std::unique_ptr<ReplacementFile> file = ReplacementFile::create(target, status);
  EXPECT_EQ(status, FileStatus::Ok);
  EXPECT_NE(file, nullptr);
  return file;
}

class Replacement : public testing::Test {
 protected:
  test_support::ScratchDirectory scratch_;
};

TEST_F(Replacement, NewFileTakesItsNameAndNothingElseIsLeft) {
  const auto file = created("new.txt");
  ASSERT_NE(file, nullptr);
  writeAll(*file, "new bytes\r\n");
  EXPECT_EQ(file->commit(), FileStatus::Ok);
  // The object is still alive here, so the commit itself must have cleared the hidden name; its
  // destructor has not run yet.
  EXPECT_EQ(entries(), std::set<std::string>{"new.txt"});
  EXPECT_EQ(fileBytes("new.txt"), "new bytes\r\n");
}

TEST_F(Replacement, OlderFileStaysWhileTheNewOneIsBuiltThenIsReplacedWhole) {
  putFile("job.bat", "older file, longer than the new one");
  const auto file = created("job.bat");
  ASSERT_NE(file, nullptr);
  writeAll(*file, "new");
  // Reading the older file must work while the new one is open, so building aside may not lock the
  // target against readers.
  EXPECT_EQ(fileBytes("job.bat"), "older file, longer than the new one");
  EXPECT_EQ(entries().size(), 2U);  // the older file and the hidden one beside it
  EXPECT_EQ(file->commit(), FileStatus::Ok);
  EXPECT_EQ(entries(), std::set<std::string>{"job.bat"});
  EXPECT_EQ(fileBytes("job.bat"), "new");
}

TEST_F(Replacement, DestroyedWithoutCommitLeavesTheOlderFileAndNothingElse) {
  putFile("job.bat", "older");
  {
    const auto file = created("job.bat");
    ASSERT_NE(file, nullptr);
    // The block's end destroys the object without a commit, which must close the hidden file and
    // delete it.
    writeAll(*file, "half of the n");
  }
  EXPECT_EQ(entries(), std::set<std::string>{"job.bat"});
  EXPECT_EQ(fileBytes("job.bat"), "older");
}

TEST_F(Replacement, TargetInAnotherDirectoryIsBuiltThere) {
  fs::create_directory("glue");
  const auto file = created("glue\\glue.bat");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(entries(), std::set<std::string>{"glue"});
  // The one entry is the hidden file, since the target has no name yet. After the commit the count
  // is again 1, this time for glue.bat.
  EXPECT_EQ(std::distance(fs::directory_iterator("glue"), fs::directory_iterator()), 1);
  writeAll(*file, "glue");
  EXPECT_EQ(file->commit(), FileStatus::Ok);
  EXPECT_EQ(fileBytes("glue/glue.bat"), "glue");
  EXPECT_EQ(std::distance(fs::directory_iterator("glue"), fs::directory_iterator()), 1);
}

TEST_F(Replacement, RefusesWhatCannotBeReplacedAsAFile) {
  fs::create_directory("folder.bat");
  putFile("readonly.bat", "kept");
  // Set after the content is written, because Windows refuses to open a read-only file for
  // writing. The attribute is cleared at the end so that the file can be deleted.
  ASSERT_NE(::SetFileAttributesA("readonly.bat", FILE_ATTRIBUTE_READONLY), 0);
  const struct {
    const char* target;
    FileStatus refusal;
  } cases[] = {
      {"folder.bat", FileStatus::AccessDenied},
      {"readonly.bat", FileStatus::AccessDenied},
      {"NUL", FileStatus::AccessDenied},  // a device
      {"missing\\job.bat", FileStatus::DirectoryMissing},
  };
  for (const auto& each : cases) {
    FileStatus status = FileStatus::Ok;
    EXPECT_EQ(ReplacementFile::create(each.target, status), nullptr) << each.target;
    EXPECT_EQ(status, each.refusal) << each.target;
  }
  EXPECT_EQ(fileBytes("readonly.bat"), "kept");
  // The outer parentheses keep the comma between the two names from splitting the macro's
  // arguments.
  EXPECT_EQ(entries(), (std::set<std::string>{"folder.bat", "readonly.bat"}));
  ::SetFileAttributesA("readonly.bat", FILE_ATTRIBUTE_NORMAL);
}

TEST_F(Replacement, RefusesWhatIsPlantedUnderTheNameBeforeTheCommit) {
  const struct {
    const char* what;
    // The lambdas capture nothing, so they convert to plain function pointers.
    void (*plant)();
    FileStatus refusal;
  } cases[] = {
      {"a directory", [] { fs::create_directory("job.bat"); }, FileStatus::AccessDenied},
      {"a read-only file",
       [] {
         putFile("job.bat", "planted");
         ::SetFileAttributesA("job.bat", FILE_ATTRIBUTE_READONLY);
       },
       FileStatus::AccessDenied},
  };
  for (const auto& each : cases) {
    // Each row starts with a free name, so create succeeds and the planted entry is met by the
    // commit alone.
    auto file = created("job.bat");
    ASSERT_NE(file, nullptr);
    writeAll(*file, "new");
    each.plant();
    EXPECT_EQ(file->commit(), each.refusal) << each.what;
    // Destroyed before the listing, so that the aside file of the refused commit is gone and only
    // the planted entry remains.
    file.reset();
    EXPECT_EQ(entries(), std::set<std::string>{"job.bat"}) << each.what;
    ::SetFileAttributesA("job.bat", FILE_ATTRIBUTE_NORMAL);
    // Frees the name for the next row. The attribute has to be cleared first, since a read-only
    // file cannot be deleted.
    fs::remove_all("job.bat");
  }
}

TEST(HiddenNameBeside, NamesTheProgramInTheTargetsDirectoryAndNeverRepeats) {
  const std::string first = hiddenNameBeside("glue\\picture.TGA", "common_tests-unfinished");
  const std::string second = hiddenNameBeside("glue\\picture.TGA", "common_tests-unfinished");
  EXPECT_EQ(first.rfind("glue\\.common_tests-unfinished-" +
                            std::to_string(::GetCurrentProcessId()) + "-",
                        0),
            0U)
      << first;
  EXPECT_NE(first, second);
  EXPECT_EQ(hiddenNameBeside("picture.TGA", "x").front(), '.');
  // "n:picture.TGA" means the current directory of drive N:, so the hidden name goes right after
  // the colon. A backslash there would move it to the drive's root.
  EXPECT_EQ(hiddenNameBeside("n:picture.TGA", "x").rfind("n:.x-", 0), 0U);
}

TEST_F(Replacement, HiddenFileIsNamedAfterTheProgram) {
  const auto file = created("picture.TGA");
  ASSERT_NE(file, nullptr);
  const std::set<std::string> names = entries();
  ASSERT_EQ(names.size(), 1U);
  // The prefix is taken from the running program, so this expects the test program to be called
  // common_tests.
  EXPECT_EQ(names.begin()->rfind(".common_tests-unfinished-", 0), 0U) << *names.begin();
}

TEST_F(Replacement, RemoveUnfinishedFilesDeletesAnOpenAsideFileAndNoOther) {
  putFile("kept.txt", "kept");
  const auto file = created("picture.TGA");
  ASSERT_NE(file, nullptr);
  writeAll(*file, "half");
  {
    // A second, merely registered name beside the open aside file, so that one call has to clear
    // both kinds.
    const UnfinishedName other("render.tga");
    putFile("render.tga", "half a band");
    removeUnfinishedFiles();  // as the console control handler does
    // Checked inside the block, because the destructor of the registered name would remove the
    // file at its end anyway.
    EXPECT_FALSE(fs::exists("render.tga"));
  }
  // Deleted while still open: its name is gone once the handle closes.
  EXPECT_EQ(file->commit(), FileStatus::FileMissing);
  // kept.txt was never registered and must survive, while the refused commit must not have brought
  // picture.TGA into being.
  EXPECT_EQ(entries(), std::set<std::string>{"kept.txt"});
}

TEST_F(Replacement, UnfinishedNameIsRemovedAtItsEnd) {
  {
    const UnfinishedName name("part1.tga");
    putFile("part1.tga", "rows");
  }
  EXPECT_TRUE(entries().empty());
}

}  // namespace
}  // namespace bandfarm
