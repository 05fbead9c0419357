/*
 * Runs the whole glue through runGlue with files and console in memory, and compares the exit
 * status, the full console text and the fate of the canvas. A good run opens the first band,
 * creates the canvas, sizes it from that band's header, copies the bands in order and finishes the
 * file. The failure tests stop it at successive points, and the text printed so far shows how far
 * it came. A canvas ends up finished or dropped, and the console is checked before the picture is
 * finished.
 */
#include "bandcat/glue_run.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "memory_files.h"

namespace bandcat {
namespace {

using testing::bandImage;
using testing::Bytes;

const std::string kBanner =
    "\n\nTARGA-24 Image File Concatenation Utility\nBandfarm band glue, 2026\n\n";
const std::string kCreating = "Creating Output file = pic.TGA\n\n";

class GlueRun : public ::testing::Test {
 protected:
  int run(std::vector<std::string> arguments) {
    // runGlue expects the program's path as its first argument, as main receives it, and the usage
    // text repeats it.
    arguments.insert(arguments.begin(), "/opt/bin/bandcat");
    return runGlue(arguments, files, console);
  }
  // Looking up a canvas creates its entry, so tests that expect no canvas ask
  // files.canvases.empty() instead.
  testing::CanvasState& canvas() { return files.canvases["pic.TGA"]; }

  testing::MemoryFileSystem files;
  testing::RecordingConsole console;
};

// An output name alone is as incomplete as no name at all. The text is the same as for "--help";
// what differs is the exit status.
TEST_F(GlueRun, ShowsUsageWithoutAnInputName) {
  for (const auto& arguments : {std::vector<std::string>{}, std::vector<std::string>{"pic"}}) {
    console.text.clear();
    EXPECT_EQ(run(arguments), kExitFailed);
    EXPECT_EQ(console.text, kBanner +
                                "Usage: /opt/bin/bandcat OutFile[.TGA] InFile[.TGA] "
                                "[InFile[.TGA]] ... \n\n");
  }
  EXPECT_TRUE(files.canvases.empty());
}

TEST_F(GlueRun, LoneHelpShowsTheUsageAndSucceeds) {
  EXPECT_EQ(run({"--help"}), kExitComplete);
  EXPECT_EQ(console.text, kBanner +
                              "Usage: /opt/bin/bandcat OutFile[.TGA] InFile[.TGA] "
                              "[InFile[.TGA]] ... \n\n");
  EXPECT_TRUE(files.canvases.empty());
}

TEST_F(GlueRun, LoneVersionPrintsOneLineAndNoBanner) {
  EXPECT_EQ(run({"--version"}), kExitComplete);
  EXPECT_EQ(console.text, std::string("bandcat ") + BANDFARM_VERSION + "\n");
  EXPECT_TRUE(files.canvases.empty());
}

// The text is all these two calls are for, so losing it is a failure although no picture is at
// stake.
TEST_F(GlueRun, HelpOrVersionThatIsLostIsAFailure) {
  console.lost = true;
  EXPECT_EQ(run({"--version"}), kExitFailed);
  EXPECT_EQ(run({"--help"}), kExitFailed);
}

// With more arguments they are names like any other: "--help" as an output name is glued to.
TEST_F(GlueRun, HelpOrVersionBesideOtherNamesIsAName) {
  files.bands["a.TGA"] = bandImage(4, 2, 0, 2);
  EXPECT_EQ(run({"--version", "a"}), kExitComplete);
  EXPECT_TRUE(files.canvases["--version.TGA"].finished);
  console.text.clear();
  EXPECT_EQ(run({"pic", "--help"}), kExitFailed);
  EXPECT_EQ(console.text, kBanner + "ERROR - Couldn't open file --help[.TGA]\n");
}

// Band a holds row 0 of a height of 2, so its progress runs on to the missing row 1, which band b
// then supplies. The result equals a single band starting at row 0, header included.
TEST_F(GlueRun, CompletesThePictureAndNamesIt) {
  files.bands["a.TGA"] = bandImage(4, 2, 0, 1);
  files.bands["b.TGA"] = bandImage(4, 2, 1, 1);
  EXPECT_EQ(run({"pic", "a", "b"}), kExitComplete);
  EXPECT_TRUE(canvas().finished);
  Bytes expected = bandImage(4, 2, 0, 2);
  EXPECT_EQ(canvas().content, expected);
  EXPECT_EQ(console.text, kBanner + kCreating +
                              "Image  X  resolution = 4\nImage  Y  resolution = 2\n\n"
                              "Glueing File:  a.TGA\tto line:   0\b\b\b  0\b\b\b  1\n"
                              "Glueing File:  b.TGA\tto line:   1\b\b\b  1\n");
}

// The first band is opened before the output is created, so a mistyped name leaves no file behind
// and no "Creating" line. "[.TGA]" shows that the extension was optional.
TEST_F(GlueRun, NamesTheFirstBandAsTypedWhenItIsMissing) {
  EXPECT_EQ(run({"pic", "part1"}), kExitFailed);
  EXPECT_EQ(console.text, kBanner + "ERROR - Couldn't open file part1[.TGA]\n");
  EXPECT_TRUE(files.canvases.empty());
}

// The "Creating" line is printed after the canvas has been created, so it is absent here.
TEST_F(GlueRun, ReportsACanvasThatCannotBeCreated) {
  files.bands["a.tga"] = bandImage(4, 2, 0, 2);
  files.refuseCreate = true;
  EXPECT_EQ(run({"pic", "a.tga"}), kExitFailed);
  EXPECT_EQ(console.text, kBanner + "ERROR - Couldn't create file pic.TGA\n");
}

struct FirstBandCase {
  const char* what;
  Bytes image;
  std::string message;
};

// The field's 16-bit two's-complement pattern, low byte first.
Bytes withField(Bytes image, std::size_t offset, int value) {
  // The conversion wraps modulo 65536: -3 becomes 65533, or 0xFFFD, stored as FD and then FF.
  const auto pattern = static_cast<std::uint16_t>(value);
  image[offset] = static_cast<std::byte>(pattern & 0xFFu);
  image[offset + 1] = static_cast<std::byte>(pattern >> 8);
  return image;
}

// The first band image sizes the canvas: what cannot make a picture leaves nothing behind.
TEST_F(GlueRun, RefusesAFirstBandThatMakesNoPicture) {
  const Bytes good = bandImage(4, 2, 0, 2);
  const FirstBandCase cases[] = {
      {"empty", {},
       "ERROR - a.tga is not an uncompressed 24-bit TGA image: header cut short (0 of 18 "
       "bytes)\n"},
      {"cut at 17", Bytes(good.begin(), good.begin() + 17),
       "ERROR - a.tga is not an uncompressed 24-bit TGA image: header cut short (17 of 18 "
       "bytes)\n"},
      {"compressed", withField(good, 2, 10),
       "ERROR - a.tga is not an uncompressed 24-bit TGA image: image type 10\n"},
      {"width 0", withField(good, 12, 0), "ERROR - X res. of a.tga (0) is below minimum (1)!\n"},
      {"negative height", withField(good, 14, -3),
       "ERROR - Y res. of a.tga (-3) is below minimum (1)!\n"},
  };
  // By now the canvas exists, so each refusal has to drop it. Clearing the canvases before a run
  // ties the dropped flag to the current case.
  for (const FirstBandCase& c : cases) {
    files.bands["a.tga"] = c.image;
    files.canvases.clear();
    console.text.clear();
    EXPECT_EQ(run({"pic", "a.tga"}), kExitFailed) << c.what;
    EXPECT_EQ(console.text, kBanner + kCreating + c.message) << c.what;
    EXPECT_TRUE(canvas().dropped) << c.what;
  }
}

// 32767 is the highest width a signed 16-bit field can hold; its one row takes 98301 bytes.
TEST_F(GlueRun, TakesTheWidestRows) {
  files.bands["a.tga"] = bandImage(32767, 1, 0, 1);
  EXPECT_EQ(run({"pic", "a.tga"}), kExitComplete);
  EXPECT_EQ(canvas().content, files.bands["a.tga"]);
}

// Failures the glue once went past: each ends the run and drops the unfinished canvas.
struct LateFailureCase {
  const char* what;
  // Prepares the failure in the files or in the canvas state; a lambda without captures converts
  // to this pointer.
  void (*arrange)(testing::MemoryFileSystem&, testing::CanvasState&);
  bool resolutionShown;
  std::string tail;
};

// The cases follow the run: writing the header, reserving space, then a missing second band or the
// final close. The resolution lines are printed after the header is written, so the first case
// lacks them. A failed close and a refused name both come after the last band but give different
// messages.
TEST_F(GlueRun, DropsTheCanvasOnEveryLateFailure) {
  const std::string kBothBands =
      "Glueing File:  a.tga\tto line:   0\b\b\b  0\b\b\b  1\b\b\b  2\n"
      "Glueing File:  b.tga\tto line:   2\b\b\b  2\b\b\b  3\n";
  const LateFailureCase cases[] = {
      {"header write", [](auto&, auto& c) { c.failWriteNumber = 1; }, false,
       "ERROR - Couldn't write file pic.TGA\n"},
      {"full disk", [](auto&, auto& c) { c.reserve = ReserveOutcome::failed; }, true,
       "ERROR - Couldn't create file pic.TGA - out of disk space?\n"},
      {"final close", [](auto&, auto& c) { c.finish = FinishOutcome::writeFailed; }, true,
       kBothBands + "ERROR - Couldn't write file pic.TGA\n"},
      {"output name", [](auto&, auto& c) { c.finish = FinishOutcome::nameRefused; }, true,
       kBothBands + "ERROR - Couldn't create file pic.TGA\n"},
      {"missing band", [](auto& f, auto&) { f.bands.erase("b.tga"); }, true,
       "Glueing File:  a.tga\tto line:   0\b\b\b  0\b\b\b  1\b\b\b  2\n"
       "ERROR - Couldn't open file b.tga\n"},
  };
  for (const LateFailureCase& c : cases) {
    files.bands["a.tga"] = bandImage(3, 4, 0, 2);
    files.bands["b.tga"] = bandImage(3, 4, 2, 2);
    files.canvases.clear();
    console.text.clear();
    // This follows the setup of the bands and the clearing of the canvases, which would otherwise
    // undo it. canvas() creates the entry that the run then opens.
    c.arrange(files, canvas());
    const std::string resolution =
        c.resolutionShown ? "Image  X  resolution = 3\nImage  Y  resolution = 4\n\n" : "";
    EXPECT_EQ(run({"pic", "a.tga", "b.tga"}), kExitFailed) << c.what;
    const std::string expected = kBanner + kCreating;
    EXPECT_EQ(console.text, expected + resolution + c.tail) << c.what;
    EXPECT_FALSE(canvas().finished) << c.what;
    EXPECT_TRUE(canvas().dropped) << c.what;
  }
}

// The files supply rows 0, 1, 2 and 4 of six, leaving 3 and 5. Warnings count rows from 0 with
// both ends included. The picture is kept, and the separate status tells a caller that it has
// gaps.
TEST_F(GlueRun, WritesAPictureWithMissingRowsAndSaysSoWithStatus2) {
  files.bands["s1.tga"] = bandImage(2, 6, 0, 2);
  files.bands["s2.tga"] = bandImage(2, 6, 2, 1);  // its renderer died after one of two rows
  files.bands["s3.tga"] = bandImage(2, 6, 4, 1);
  EXPECT_EQ(run({"pic", "s1.tga", "s2.tga", "s3.tga"}), kExitIncomplete);
  EXPECT_TRUE(canvas().finished);
  EXPECT_TRUE(console.text.ends_with(
      "Glueing File:  s3.tga\tto line:   4\b\b\b  4\b\b\b  5\n"
      "WARNING - rows 3 to 3 came from no band image (after s2.tga)\n"
      "WARNING - rows 5 to 5 came from no band image (after s3.tga)\n"))
      << console.text;
}

// The band is complete, so the lost messages are the sole cause of failure. They may have held
// warnings about missing rows, so the picture is dropped rather than finished.
TEST_F(GlueRun, ALostConsoleFailsTheRunAndDropsThePicture) {
  files.bands["a.tga"] = bandImage(3, 4, 0, 4);
  console.lost = true;
  EXPECT_EQ(run({"pic", "a.tga"}), kExitFailed);
  EXPECT_TRUE(console.text.ends_with("ERROR - Couldn't write the messages to standard output\n"));
  EXPECT_FALSE(canvas().finished);
  EXPECT_TRUE(canvas().dropped);
}

}  // namespace
}  // namespace bandcat
