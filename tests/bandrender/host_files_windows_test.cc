// bandrender's host files on Windows: the renderer's picture, the band image, an older band.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "bandrender/host_files.h"
#include "support/scratch_directory.h"

namespace bandrender {
namespace {

namespace fs = std::filesystem;
using bandfarm::FileStatus;
using test_support::fileBytes;
using test_support::putFile;

TEST(HostPicture, ReadsAtOffsetsAndRefusesWhatIsNoPlainFile) {
  test_support::ScratchDirectory scratch;
  putFile("picture.tga", "0123456789");
  fs::create_directory("folder.tga");
  const auto files = hostFiles();
  const auto picture = files->openPicture("picture.tga");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->size(), 10);
  std::array<std::byte, 3> room{};
  ASSERT_TRUE(picture->readAt(4, room));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(room.data()), room.size()), "456");
  EXPECT_FALSE(picture->readAt(8, room)) << "the end of the file comes first";
  for (const char* refused : {"folder.tga", "NUL", "missing.tga"}) {
    EXPECT_EQ(files->openPicture(refused), nullptr) << refused;
  }
}

TEST(HostBand, IsBuiltAsideAndTakesTheNameWhole) {
  test_support::ScratchDirectory scratch;
  putFile("part1.tga", "older band");
  const auto files = hostFiles();
  FileStatus status = FileStatus::Other;
  auto band = files->createBand("part1.tga", status);
  ASSERT_EQ(status, FileStatus::Ok);
  ASSERT_NE(band, nullptr);
  const std::string bytes = "new band";
  EXPECT_EQ(band->write(std::as_bytes(std::span(bytes.data(), bytes.size()))), FileStatus::Ok);
  EXPECT_EQ(fileBytes("part1.tga"), "older band");
  EXPECT_EQ(band->commit(), FileStatus::Ok);
  band.reset();
  EXPECT_EQ(fileBytes("part1.tga"), "new band");
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

TEST(HostBand, RemovesAnOlderBandButNeverAFolderOfThatName) {
  test_support::ScratchDirectory scratch;
  putFile("part1.tga", "stale band");
  fs::create_directory("part2.tga");
  const auto files = hostFiles();
  files->removeBand("part1.tga");
  files->removeBand("part2.tga");
  files->removeBand("missing.tga");
  EXPECT_FALSE(fs::exists("part1.tga"));
  EXPECT_TRUE(fs::is_directory("part2.tga"));
}

}  // namespace
}  // namespace bandrender
