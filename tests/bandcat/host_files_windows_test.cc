// bandcat's host files on Windows: what opens as a band image, and the canvas built aside.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "bandcat/host_files.h"
#include "support/scratch_directory.h"

namespace bandcat {
namespace {

namespace fs = std::filesystem;
using test_support::fileBytes;
using test_support::putFile;

// Exact counts catch a leftover: a file that a canvas builds aside and does not clear away raises
// the number by one.
std::size_t entryCount() {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator("."), fs::directory_iterator()));
}

// The span only points into `text`, so the string has to live as long as the view is used; the
// temporary in `writeAt(0, bytesOf("head"))` lasts until that statement ends.
std::span<const std::byte> bytesOf(const std::string& text) {
  return std::as_bytes(std::span(text.data(), text.size()));
}

TEST(HostBandImage, OpensAFileAndRefusesDevices) {
  test_support::ScratchDirectory scratch;
  putFile("part1.tga", "band bytes");
  FileSystem& files = hostFileSystem();
  const auto band = files.openBand("part1.tga");
  ASSERT_NE(band, nullptr);
  std::array<std::byte, 32> room{};
  const ReadOutcome got = band->read(room);
  EXPECT_FALSE(got.failed);
  EXPECT_EQ(got.bytes, 10U);  // fewer than asked: the end of the file
  for (const char* device : {"NUL", "CON", "missing.tga"}) {
    EXPECT_EQ(files.openBand(device), nullptr) << device;
  }
}

// As on POSIX: a directory opens, and its first read fails, so the report says "read".
TEST(HostBandImage, ADirectoryOpensAndFailsAtItsFirstRead) {
  test_support::ScratchDirectory scratch;
  fs::create_directory("dir.tga");
  const auto band = hostFileSystem().openBand("dir.tga");
  ASSERT_NE(band, nullptr);
  std::array<std::byte, 18> room{};
  EXPECT_TRUE(band->read(room).failed);
}

TEST(HostCanvas, ReservedBytesReadAsZerosAndWritesLandAtTheirOffsets) {
  test_support::ScratchDirectory scratch;
  putFile("chess.TGA", "older picture");
  {
    // The canvas has a block of its own, so that it is gone before the entries are counted.
    const auto canvas = hostFileSystem().createCanvas("chess.TGA");
    ASSERT_NE(canvas, nullptr);
    ASSERT_TRUE(canvas->writeAt(0, bytesOf("head")));
    // Bytes 4 to 11 follow the four of "head", and "xy" then falls on 6 and 7 inside them; 4, 5
    // and 8 to 11 are never written and have to read as zero.
    ASSERT_EQ(canvas->reserveZeroed(4, 8), ReserveOutcome::reserved);
    ASSERT_TRUE(canvas->writeAt(6, bytesOf("xy")));
    EXPECT_EQ(fileBytes("chess.TGA"), "older picture");  // until it is finished
    EXPECT_EQ(canvas->finish(), FinishOutcome::finished);
  }
  // The length of 12 must be given, as a string made from the bare literal would end at the first
  // zero byte, after "head".
  EXPECT_EQ(fileBytes("chess.TGA"), std::string("head\0\0xy\0\0\0\0", 12));
  EXPECT_EQ(entryCount(), 1U);
}

TEST(HostCanvas, ACanvasDroppedUnfinishedLeavesTheOlderPictureAndNothingElse) {
  test_support::ScratchDirectory scratch;
  putFile("chess.TGA", "older picture");
  {
    const auto canvas = hostFileSystem().createCanvas("chess.TGA");
    ASSERT_NE(canvas, nullptr);
    ASSERT_TRUE(canvas->writeAt(0, bytesOf("half a pic")));
    // The older picture and, beside it under another name, the unfinished canvas.
    EXPECT_EQ(entryCount(), 2U);
  }
  EXPECT_EQ(fileBytes("chess.TGA"), "older picture");
  EXPECT_EQ(entryCount(), 1U);
}

TEST(HostCanvas, IsRefusedWhereThePictureCannotBeReplaced) {
  test_support::ScratchDirectory scratch;
  fs::create_directory("folder.TGA");
  putFile("readonly.TGA", "kept");
  ASSERT_NE(::SetFileAttributesA("readonly.TGA", FILE_ATTRIBUTE_READONLY), 0);
  // Four grounds for refusal: a directory has the name, the file is read-only, the name is a
  // device, the directory in the path does not exist.
  for (const char* output : {"folder.TGA", "readonly.TGA", "NUL", "missing\\chess.TGA"}) {
    EXPECT_EQ(hostFileSystem().createCanvas(output), nullptr) << output;
  }
  EXPECT_EQ(fileBytes("readonly.TGA"), "kept");
  EXPECT_EQ(entryCount(), 2U);
  ::SetFileAttributesA("readonly.TGA", FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
}  // namespace bandcat
