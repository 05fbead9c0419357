// bandrender's host files on Windows: the renderer's picture file, the band image, an older
// band.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "bandrender/host_files.h"
#include "bandrender/picture_file_windows.h"
#include "support/scratch_directory.h"

namespace bandrender {
namespace {

namespace fs = std::filesystem;
using bandfarm::FileStatus;
using test_support::fileBytes;
using test_support::putFile;

// Joins the picture pieces in the order they arrive, so the result can be compared with the file
// however the reads cut it. Messages and pulses are dropped, as a picture file yields only picture
// bytes here.
struct TakenPicture : RendererOutput {
  std::string bytes;
  void picture(std::string_view piece) override { bytes += piece; }
  void messages(std::string_view) override {}
  void pulse() override {}
};

TEST(HostPicture, IsHandedOverWholeAndWhatIsNoPlainFileIsRefused) {
  test_support::ScratchDirectory scratch;
  const std::string large(200 * 1024 + 7, 'p');  // more than one read
  putFile("picture.tga", large);
  fs::create_directory("folder.tga");
  TakenPicture taken;
  ASSERT_TRUE(handOverPictureFile("picture.tga", taken));
  EXPECT_EQ(taken.bytes, large);
  // On Windows the name NUL opens like a file although it is a device. For a refused name the
  // result must be false and no byte may have been handed over.
  for (const char* refused : {"folder.tga", "NUL", "missing.tga"}) {
    TakenPicture none;
    EXPECT_FALSE(handOverPictureFile(refused, none)) << refused;
    EXPECT_EQ(none.bytes, "") << refused;
  }
}

TEST(HostBand, IsBuiltAsideAndTakesTheNameWhole) {
  test_support::ScratchDirectory scratch;
  putFile("part1.tga", "older band");
  const auto files = hostFiles();
  // Starts as a failure, so that Ok can only have come from createBand.
  FileStatus status = FileStatus::Other;
  auto band = files->createBand("part1.tga", status);
  ASSERT_EQ(status, FileStatus::Ok);
  ASSERT_NE(band, nullptr);
  const std::string bytes = "new band";
  EXPECT_EQ(band->write(std::as_bytes(std::span(bytes.data(), bytes.size()))), FileStatus::Ok);
  // The bytes already written must not show under the band's name before commit.
  EXPECT_EQ(fileBytes("part1.tga"), "older band");
  EXPECT_EQ(band->commit(), FileStatus::Ok);
  band.reset();
  EXPECT_EQ(fileBytes("part1.tga"), "new band");
  // Only the band itself may be in the directory once the object is gone; a second entry would be
  // a leftover of building aside.
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

TEST(HostBand, RemovesAnOlderBandButNeverAFolderOfThatName) {
  test_support::ScratchDirectory scratch;
  putFile("part1.tga", "stale band");
  // The folder is empty, so a removal that also takes empty directories would succeed and delete
  // it.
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
