/*
 * Checks the batch file that waits for the parts of a picture, joins their images and calls
 * process.bat. The tests write it for a chess job with different part counts and glue directories,
 * then compare the whole file or single lines of it, and in some cases the screen row that names
 * the file. The fixture's job supplies the console and the directory that serves as drive C. A
 * separate table covers the choice of the picture's name.
 */
#include "bandjobs/glue_batch_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "bandjobs/part_batch_files.h"
#include "bandjobs/text_output.h"
#include "support/batch_job.h"

namespace bandjobs {
namespace {

using test_support::fileBytes;
using test_support::chessJob;
using test_support::dosLines;
using test_support::kFirstWritingRow;

// GoogleTest makes a new fixture for each test, so each one begins with a job and a console of its
// own.
class GlueBatchFile : public testing::Test {
 protected:
  test_support::BatchJob job_;
};

// A part reports its end by a flag file, and a missing flag sends the batch file back to WAIT. One
// wildcard deletes the flags after the images are joined. Because the directory is given, "cd.."
// follows before the end.
TEST_F(GlueBatchFile, WaitsForEveryPartGluesAndGoesBackUpFromTheGlueDirectory) {
  writeGlueBatchFile(chessJob(640, 480, 3, "c:\\glue\\"), job_.console());
  EXPECT_EQ(fileBytes(job_.driveC() / "glue" / "glue.bat"),
            dosLines({"@echo off", ":WAIT", "echo Waiting for all parts to finish...",
                      "if not exist tga1done.flg goto WAIT", "if not exist tga2done.flg goto WAIT",
                      "if not exist tga3done.flg goto WAIT",
                      "if exist bandcat.exe bandcat chess part1.tga part2.tga part3.tga",
                      "if exist process.bat call process.bat chess", "del tga?done.flg", "cd..",
                      "beep", "exit"}));
  EXPECT_EQ(job_.screenRow(kFirstWritingRow), "Writing c:\\glue\\glue.bat");
}

TEST_F(GlueBatchFile, WithoutAGlueDirectoryLiesHereAndStaysHere) {
  writeGlueBatchFile(chessJob(320, 200, 1), job_.console());
  EXPECT_EQ(fileBytes("glue.bat"),
            dosLines({"@echo off", ":WAIT", "echo Waiting for all parts to finish...",
                      "if not exist tga1done.flg goto WAIT",
                      "if exist bandcat.exe bandcat chess part1.tga",
                      "if exist process.bat call process.bat chess", "del tga?done.flg", "beep",
                      "exit"}));
  EXPECT_EQ(job_.screenRow(kFirstWritingRow), "Writing glue.bat");
}

TEST_F(GlueBatchFile, NinePartsStayOnOneConcatenatorLine) {
  writeGlueBatchFile(chessJob(640, 480, 9), job_.console());
  const std::string text = fileBytes("glue.bat");
  for (int part = 1; part <= 9; ++part) {
    // The line ends on both sides of the text make the search match a whole line, not a piece of a
    // longer one.
    EXPECT_NE(text.find("\r\nif not exist tga" + std::to_string(part) + "done.flg goto WAIT\r\n"),
              std::string::npos);
  }
  EXPECT_NE(text.find("\r\nif exist bandcat.exe bandcat chess part1.tga part2.tga part3.tga "
                      "part4.tga part5.tga part6.tga part7.tga part8.tga part9.tga\r\n"),
            std::string::npos);
}

// A count below zero acts like no parts at all: no wait line is written, and the bandcat line ends
// right after the picture's name, without a trailing blank.
TEST_F(GlueBatchFile, ANegativePartCountWaitsForNothingAndNamesNoBandImage) {
  writeGlueBatchFile(chessJob(320, 200, -3), job_.console());
  EXPECT_EQ(fileBytes("glue.bat"),
            dosLines({"@echo off", ":WAIT", "echo Waiting for all parts to finish...",
                      "if exist bandcat.exe bandcat chess",
                      "if exist process.bat call process.bat chess", "del tga?done.flg", "beep",
                      "exit"}));
}

TEST_F(GlueBatchFile, HasNinePlusPartCountLinesWithAGlueDirectoryAndOneFewerWithout) {
  for (int16_t parts = -1; parts <= 9; ++parts) {
    for (const std::string glueDir : {"", "c:\\glue\\"}) {
      SCOPED_TRACE(testing::Message() << parts << " parts, glue directory " << glueDir);
      // The same file is written again for each count, so the line count would also be wrong if
      // text of an earlier pass stayed in it.
      writeGlueBatchFile(chessJob(320, 200, parts, glueDir), job_.console());
      const std::string text =
          fileBytes(glueDir.empty() ? std::filesystem::path("glue.bat")
                                    : job_.driveC() / "glue" / "glue.bat");
      // The template argument is spelled out because int16_t and the int 0 would not deduce to one
      // type.
      const long waitLines = std::max<int16_t>(parts, 0);
      // Eight lines are fixed, each part adds a wait line and a glue directory adds "cd..". Three
      // parts with a directory make 8 + 3 + 1 = 12, the file of the first test; one part without
      // makes 9.
      EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8 + waitLines + !glueDir.empty());
      // As many CRs as LFs, in keeping with DOS line ends.
      EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 8 + waitLines + !glueDir.empty());
    }
  }
}

// Runs both writers one after the other on the same console. The last line of part2.bat must
// already be in the file when it is read here, and glue.bat is named two rows below the first
// message.
TEST_F(GlueBatchFile, ClosesTheLastPartBatchFileFirstAndLeavesNothingOpen) {
  const JobSettings settings = chessJob(320, 200, 2);
  writePartBatchFiles(settings, job_.console());
  writeGlueBatchFile(settings, job_.console());
  EXPECT_EQ(fileBytes("part2.bat"),
            dosLines({"rem part2.bat",
                      "POVRAY -p -a -v +d -w320 -h200 -ichess.pov -opart2.tga -s100 -e200",
                      "echo Done. > TGA2DONE.FLG", "call glue.bat"}));
  EXPECT_EQ(job_.screenRow(kFirstWritingRow + 2), "Writing glue.bat");
  openOutput("next.txt");  // would end the run if glue.bat were still open
  closeOutput();
}

// A base name that is not empty wins. Otherwise the directories are cut off at the last slash of
// either kind and the stem ends at the first dot: "../scenes/glass.tar.pov" gives "glass.tar.pov",
// then "glass". If nothing is left, as with ".pov", the name is "scene".
TEST(PictureName, IsTheSceneBaseNameOrElseTheStemOfTheSceneFilesOwnName) {
  struct Case {
    const char* sceneName;
    const char* sceneBaseName;
    const char* picture;
  } const cases[] = {
      {"chess.pov", "chess", "chess"},
      {"sub.d\\chess.pov", "sub", "sub"},
      {"..\\scenes\\chess.pov", "", "chess"},
      {"../scenes/glass.tar.pov", "", "glass"},
      {".\\chess", "", "chess"},
      {".pov", "", "scene"},
      {"..\\scenes\\", "", "scene"},
  };
  for (const Case& c : cases) {
    JobSettings settings = chessJob(320, 200, 2);
    settings.sceneName = c.sceneName;
    settings.sceneBaseName = c.sceneBaseName;
    EXPECT_EQ(pictureName(settings), c.picture) << c.sceneName;
  }
}

// With an empty name the bandcat line would start with part1.tga, which would then stand in the
// place of the picture.
TEST_F(GlueBatchFile, AnEmptySceneBaseNameNeverMakesABandImageThePicture) {
  JobSettings settings = chessJob(320, 200, 2);
  settings.sceneName = "..\\scenes\\chess.pov";
  settings.sceneBaseName = "";
  writeGlueBatchFile(settings, job_.console());
  const std::string text = fileBytes("glue.bat");
  EXPECT_NE(text.find("\r\nif exist bandcat.exe bandcat chess part1.tga part2.tga\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("\r\nif exist process.bat call process.bat chess\r\n"), std::string::npos);
}

}  // namespace
}  // namespace bandjobs
