/*
 * Writes the batch files for a number of parts and compares them with the expected bytes. Each
 * test builds its settings with chessJob, passes them to write, then reads the files by bare name
 * and the progress lines from the console's rows. Each part renders one band of picture rows, and
 * the last one also calls the glue batch file.
 */
#include "bandjobs/part_batch_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "bandjobs/text_output.h"
#include "support/batch_job.h"

namespace bandjobs {
namespace {

using test_support::fileBytes;
using test_support::chessJob;
using test_support::dosLines;
using test_support::kFirstWritingRow;

// The test framework makes a new fixture object for each test, so every test starts with its own
// job_.
class PartBatchFiles : public testing::Test {
 protected:
  void write(const JobSettings& settings) {
    writePartBatchFiles(settings, job_.console());
    // Comes after the writing and before a test reads the files; a test that calls write twice
    // closes the output after each run.
    closeOutput();
  }
  test_support::BatchJob job_;
};

TEST_F(PartBatchFiles, NameTheGlueAndSceneDirectoriesAndOnlyTheLastCallsTheGlueBatchFile) {
  // 480 rows in three parts make bands of 160, and each -s repeats the -e of the part before. The
  // glue directory goes into -o and the scene directory into -i.
  write(chessJob(640, 480, 3, "c:\\glue\\", "d:\\pov\\"));
  EXPECT_EQ(fileBytes("part1.bat"),
            dosLines({"rem part1.bat",
                      "POVRAY -p -a -v +d -w640 -h480 -id:\\pov\\chess.pov -oc:\\glue\\part1.tga "
                      "-s0 -e160",
                      "echo Done. > TGA1DONE.FLG"}));
  EXPECT_EQ(fileBytes("part2.bat"),
            dosLines({"rem part2.bat",
                      "POVRAY -p -a -v +d -w640 -h480 -id:\\pov\\chess.pov -oc:\\glue\\part2.tga "
                      "-s160 -e320",
                      "echo Done. > TGA2DONE.FLG"}));
  EXPECT_EQ(fileBytes("part3.bat"),
            dosLines({"rem part3.bat",
                      std::string("POVRAY -p -a -v +d -w640 -h480 -id:\\pov\\chess.pov ") +
                          "-oc:\\glue\\part3.tga -s320 -e480",
                      "echo Done. > TGA3DONE.FLG", "CD c:\\glue", "call c:\\glue\\glue.bat"}));
  // The highest number written is the part count itself.
  EXPECT_FALSE(std::filesystem::exists("part4.bat"));
  EXPECT_EQ(job_.screenRow(kFirstWritingRow), "Writing part1.bat");
  EXPECT_EQ(job_.screenRow(kFirstWritingRow + 1), "Writing part2.bat");
  EXPECT_EQ(job_.screenRow(kFirstWritingRow + 2), "Writing part3.bat");
  EXPECT_EQ(job_.screenRow(kFirstWritingRow + 3), "");
}

TEST_F(PartBatchFiles, WithoutDirectoriesNameBareFilesAndCallGlueBatchFileHere) {
  // With an empty glue directory the last file has no CD line, and the call names glue.bat alone.
  write(chessJob(320, 200, 2));
  EXPECT_EQ(fileBytes("part1.bat"),
            dosLines({"rem part1.bat",
                      "POVRAY -p -a -v +d -w320 -h200 -ichess.pov -opart1.tga -s0 -e100",
                      "echo Done. > TGA1DONE.FLG"}));
  EXPECT_EQ(fileBytes("part2.bat"),
            dosLines({"rem part2.bat",
                      "POVRAY -p -a -v +d -w320 -h200 -ichess.pov -opart2.tga -s100 -e200",
                      "echo Done. > TGA2DONE.FLG", "call glue.bat"}));
}

TEST_F(PartBatchFiles, OnePartRendersTheWholePictureAndCallsTheGlueBatchFile) {
  // The single part is first and last at once: it starts at row 0, ends at row 200 and carries the
  // call.
  write(chessJob(320, 200, 1, "c:\\glue\\"));
  EXPECT_EQ(fileBytes("part1.bat"),
            dosLines({"rem part1.bat",
                      "POVRAY -p -a -v +d -w320 -h200 -ichess.pov -oc:\\glue\\part1.tga -s0 -e200",
                      "echo Done. > TGA1DONE.FLG", "CD c:\\glue", "call c:\\glue\\glue.bat"}));
}

TEST_F(PartBatchFiles, NinePartsGiveNineFilesWithTheirOwnFlagFiles) {
  write(chessJob(640, 480, 9));
  for (int part = 1; part <= 9; ++part) {
    const std::string number = std::to_string(part);
    SCOPED_TRACE(number);
    const std::string text = fileBytes("part" + number + ".bat");
    EXPECT_EQ(text.substr(0, text.find("\r\n")), "rem part" + number + ".bat");
    EXPECT_NE(text.find(" -opart" + number + ".tga -s"), std::string::npos);
    EXPECT_NE(text.find("\r\necho Done. > TGA" + number + "DONE.FLG\r\n"), std::string::npos);
    // True for part 9 and false for the eight before it, so a call in the wrong file fails as well
    // as a missing one.
    EXPECT_EQ(text.find("call glue.bat") != std::string::npos, part == 9);
    EXPECT_EQ(job_.screenRow(kFirstWritingRow + part - 1), "Writing part" + number + ".bat");
  }
  // 480 / 9 is 53.3 and the bands are 53 rows high. The last one starts at 8 x 53 = 424 and runs
  // to 480, so it takes the remainder and has 56 rows.
  EXPECT_NE(fileBytes("part9.bat").find(" -s424 -e480\r\n"), std::string::npos);
}

TEST_F(PartBatchFiles, ANegativePartCountWritesNoFileAndPrintsNothing) {
  write(chessJob(320, 200, -1));
  EXPECT_FALSE(std::filesystem::exists("part1.bat"));
  EXPECT_EQ(job_.screenRow(kFirstWritingRow), "");
}

TEST_F(PartBatchFiles, AUserSwitchesStringOpensTheRenderLine) {
  // The string replaces "POVRAY -p -a -v +d" as a whole; size, file names and rows follow it
  // unchanged.
  write(chessJob(320, 200, 1, "", "", "povray +d1 +a0.3"));
  EXPECT_EQ(fileBytes("part1.bat"),
            dosLines({"rem part1.bat",
                      "povray +d1 +a0.3 -w320 -h200 -ichess.pov -opart1.tga -s0 -e200",
                      "echo Done. > TGA1DONE.FLG", "call glue.bat"}));
}

TEST_F(PartBatchFiles, TheChangeOfDirectoryDropsOnlyTheLastBackslash) {
  write(chessJob(320, 200, 1, "c:\\"));
  // The call keeps the directory as given, with its backslash, while the CD line loses one
  // character: "c:\" becomes "c:".
  EXPECT_NE(fileBytes("part1.bat").find("\r\nCD c:\r\ncall c:\\glue.bat\r\n"), std::string::npos);
  write(chessJob(320, 200, 1, "\\"));
  // A directory that is a single backslash leaves nothing after "CD ", and the blank stays in the
  // line.
  EXPECT_NE(fileBytes("part1.bat").find("\r\nCD \r\ncall \\glue.bat\r\n"), std::string::npos);
}

TEST_F(PartBatchFiles, AnEarlierBandEndingAtTheLastRowDoesNotCallTheGlueBatchFile) {
  // Eight rows for nine parts give bands of one row: part 8 runs from 7 to 8 and part 9 is left
  // with 8 to 8. Both end at the last row, so the call must depend on the part number and not on
  // the end row.
  write(chessJob(8, 8, 9));
  EXPECT_NE(fileBytes("part8.bat").find(" -s7 -e8\r\n"), std::string::npos);
  EXPECT_EQ(fileBytes("part8.bat").find("call"), std::string::npos);
  EXPECT_NE(fileBytes("part9.bat").find(" -s8 -e8\r\n"), std::string::npos);
  EXPECT_NE(fileBytes("part9.bat").find("call glue.bat"), std::string::npos);
}

TEST_F(PartBatchFiles, ReplaceOlderFilesOfTheirNamesAndLeaveHigherNumbersAlone) {
  // Much longer than the new file. Comparing all bytes afterwards shows that no tail of the old
  // text remains.
  test_support::putFile("part1.bat", std::string(3000, 'o'));
  test_support::putFile("part5.bat", "from an earlier run\r\n");
  write(chessJob(320, 200, 2));
  EXPECT_EQ(fileBytes("part1.bat"),
            dosLines({"rem part1.bat",
                      "POVRAY -p -a -v +d -w320 -h200 -ichess.pov -opart1.tga -s0 -e100",
                      "echo Done. > TGA1DONE.FLG"}));
  // Two parts were written, and a file numbered above them is neither changed nor deleted.
  EXPECT_EQ(fileBytes("part5.bat"), "from an earlier run\r\n");
}

}  // namespace
}  // namespace bandjobs
