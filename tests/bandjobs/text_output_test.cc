/*
 * Writes text files through the open, write and close calls and compares the bytes on disk with
 * the text given. The write calls name no file: one output is open at a time and is shared by them
 * all, so a test opens, writes, closes and only then reads the file. Calls made in the wrong order
 * end the process with a report, so those cases run as death tests in a child process.
 */
#include "bandjobs/text_output.h"

#include <gtest/gtest.h>

#include <string>

#include "support/death_output.h"
#include "support/text_output_fixture.h"

namespace bandjobs {
namespace {

using test_support::ContainsPattern;
using test_support::fileBytes;
using test_support::putFile;
namespace fs = std::filesystem;

TEST_F(TextOutput, FileHoldsExactlyTheBytesWrittenWhateverTheirCountAgainstTheBuffer) {
  // The sizes lie on and next to one and two buffers of 512 bytes; 1700 fills three and leaves 164
  // bytes for the close to write out.
  for (const std::size_t size : {0, 1, 511, 512, 513, 1024, 1025, 1700}) {
    SCOPED_TRACE(size);
    const std::string text = sampleText(size);
    // Written in pieces of 37 bytes, and at once: the two files are the same.
    openOutput("pieces.txt");
    // 37 does not divide 512, so a piece straddles the buffer's end: the 14th covers bytes 481 to
    // 517. With size 0 the loop writes nothing at all.
    for (std::size_t start = 0; start < text.size(); start += 37) writeText(text.substr(start, 37));
    closeOutput();
    openOutput("whole.txt");
    writeText(text);
    closeOutput();
    EXPECT_EQ(fileBytes("pieces.txt"), text);
    EXPECT_EQ(fileBytes("whole.txt"), text);
  }
}

TEST_F(TextOutput, LinesEndInCarriageReturnLineFeedAndKeepEveryCharacter) {
  openOutput("lines.bat");
  writeLine("del tga?done.flg");
  // writeText adds no line ending, so these two pieces form one line, which the first empty
  // writeLine ends; the second one makes the blank line.
  writeText("keeps # and\ttabs ");
  writeText("on one line");
  writeLine("");
  writeLine("");
  writeLine(std::string(700, 'x'));
  closeOutput();
  EXPECT_EQ(fileBytes("lines.bat"), "del tga?done.flg\r\nkeeps # and\ttabs on one line\r\n\r\n" +
                                        std::string(700, 'x') + "\r\n");
}

TEST_F(TextOutput, AnOlderLongerFileIsReplacedByExactlyTheNewText) {
  // Both old sizes exceed the 15 new bytes, so a file overwritten in place without being cut would
  // keep a tail of 'o'.
  for (const std::size_t oldSize : {100, 2000}) {
    putFile("part1.bat", std::string(oldSize, 'o'));
    openOutput("part1.bat");
    writeLine("rem part1.bat");
    closeOutput();
    EXPECT_EQ(fileBytes("part1.bat"), "rem part1.bat\r\n");
  }
}

TEST_F(TextOutput, OpenThenCloseLeavesAnEmptyFile) {
  openOutput("new.bat");
  closeOutput();
  // An older file must lose its content even when nothing is written between open and close.
  putFile("old.bat", "an older and longer text\r\n");
  openOutput("old.bat");
  closeOutput();
  EXPECT_EQ(fs::file_size("new.bat"), 0u);
  EXPECT_EQ(fs::file_size("old.bat"), 0u);
}

// Both ways of building aside: unnamed where the file system can, under a hidden name where it
// cannot (NFS, SMB).
TEST_F(TextOutput, CloseWithoutAnOpenFileDoesNothing) {
  closeOutput();
  closeOutput();
  // The closes without a file must leave the state such that a normal open still works.
  openOutput("after.bat");
  writeLine("ok");
  closeOutput();
  closeOutput();
  EXPECT_EQ(fileBytes("after.bat"), "ok\r\n");
}

// A number from 0 to 9 takes the place of the '#'. Any other is written in full behind a '%', so
// 10 gives "part%10.tga" and -1 gives "part%-1.tga".
TEST_F(TextOutput, DigitTemplatesTakeTheNumberAndMarkOneThatDoesNotFit) {
  struct Case {
    const char* digitTemplate;
    int16_t number;
    const char* expanded;
  } const cases[] = {
      {"echo Done. > TGA#DONE.FLG", 1, "echo Done. > TGA1DONE.FLG"},
      {"echo Done. > TGA#DONE.FLG", 9, "echo Done. > TGA9DONE.FLG"},
      {"if not exist tga#done.flg goto WAIT", 4, "if not exist tga4done.flg goto WAIT"},
      {" part#.tga", 7, " part7.tga"},
      {" part#.tga", 0, " part0.tga"},
      {" part#.tga", 10, " part%10.tga"},
      {" part#.tga", 123, " part%123.tga"},
      {" part#.tga", -1, " part%-1.tga"},
      {"#", 5, "5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(expandDigitTemplate(c.digitTemplate, c.number), c.expanded) << c.digitTemplate;
  }
  openOutput("template.txt");
  writeTemplateText("bandcat chess part#.tga", 1);
  writeTemplateText(" part#.tga", 10);
  // An empty template has no '#' to fill; the call only ends the line that the two
  // writeTemplateText calls began.
  writeTemplateLine("", 0);
  writeTemplateLine("echo Done. > TGA#DONE.FLG", 3);
  closeOutput();
  EXPECT_EQ(fileBytes("template.txt"),
            "bandcat chess part1.tga part%10.tga\r\necho Done. > TGA3DONE.FLG\r\n");
}

TEST_F(TextOutputFailure, TheCallingOrderIsKept) {
  // The report is sent to standard error first, as that is the stream a death test matches. The
  // file opened here stays open only in the child, so the next cases start with none.
  EXPECT_EXIT((reportToStandardError(), openOutput("a.bat"), openOutput("b.bat")),
              testing::ExitedWithCode(kFailureExitStatus),
              ContainsPattern(report("File already open")));
  EXPECT_EXIT((reportToStandardError(), writeLine("no file")),
              testing::ExitedWithCode(kFailureExitStatus),
              ContainsPattern(report("Bad file name or number")));
  EXPECT_EXIT((reportToStandardError(), writeTemplateText(" part#.tga", 1)),
              testing::ExitedWithCode(kFailureExitStatus),
              ContainsPattern(report("Bad file name or number")));
}

}  // namespace
}  // namespace bandjobs
