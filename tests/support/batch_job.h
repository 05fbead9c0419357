// A job of the chess sample scene written into a scratch directory, with drive C mapped onto
// a folder of it, and a console whose grid the test reads.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "bandjobs/job_settings.h"
#include "bandjobs/screen.h"
#include "support/environment.h"
#include "support/scratch_directory.h"

namespace test_support {

class SilentConsoleOutput : public bandjobs::ConsoleOutput {
 public:
  void refresh(const bandjobs::Console&) override {}
  void bell() override {}
  void writeStandardOutput(std::string_view) override {}
};

inline constexpr const char* kDefaultSwitches = "POVRAY -p -a -v +d";
// The row where the part-count entry leaves the cursor.
inline constexpr int kFirstWritingRow = 9;

inline bandjobs::JobSettings chessJob(int16_t width, int16_t height, int16_t partCount,
                                      std::string glueDir = "", std::string sceneDir = "",
                                      std::string switches = kDefaultSwitches) {
  bandjobs::JobSettings settings;
  settings.sceneName = "chess.pov";
  settings.sceneBaseName = "chess";
  settings.switches = std::move(switches);
  settings.glueDir = std::move(glueDir);
  settings.sceneDir = std::move(sceneDir);
  settings.width = width;
  settings.height = height;
  settings.partCount = partCount;
  return settings;
}

// Lines as a DOS text file holds them.
inline std::string dosLines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

class BatchJob {
 public:
  BatchJob() : console_(output_, false) {
    std::filesystem::create_directories(driveC() / "glue");
    setVariable("DOS_DRIVE_C", driveC().string());
    console_.clearScreen();
    console_.moveCursor(kFirstWritingRow, 1);
  }
  ~BatchJob() { clearVariable("DOS_DRIVE_C"); }
  BatchJob(const BatchJob&) = delete;
  BatchJob& operator=(const BatchJob&) = delete;
  BatchJob(BatchJob&&) = delete;
  BatchJob& operator=(BatchJob&&) = delete;

  bandjobs::Console& console() { return console_; }
  std::filesystem::path driveC() const { return scratch_.path() / "c"; }
  // The screen row without its trailing blanks.
  std::string screenRow(int row) const {
    std::string text = console_.rowText(row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }

 private:
  ScratchDirectory scratch_;
  SilentConsoleOutput output_;
  bandjobs::Console console_;
};

}  // namespace test_support
