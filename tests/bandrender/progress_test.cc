/*
 * Checks how progress gets from the renderer's messages into the progress file. ProgressRecords
 * picks the pixel counts out of the message stream and passes the other text on; ProgressFile
 * takes such counts, and pulses that only mark time, and decides when ProgressWriter's record is
 * written. The tests run on files in memory and a clock set by hand, so the write times are exact.
 */
#include "bandrender/progress.h"

#include <gtest/gtest.h>

#include "bandrender/memory_host.h"
#include "common/state_record.h"

namespace bandrender {
namespace {

using Pieces = std::vector<std::string>;

struct Taken {
  std::string passed;
  std::vector<long long> done;
};

// Feeds the pieces in order and collects both results: the text let through and the counts found.
// The total is checked on the way, so a text that holds a valid record must say 20000.
Taken takeAll(const Pieces& pieces, bool shown) {
  ProgressRecords records(shown);
  Taken taken;
  for (const std::string& piece : pieces) {
    taken.passed += records.take(piece, [&](PixelCount counted) {
      taken.done.push_back(counted.done);
      EXPECT_EQ(counted.total, 20000);
    });
  }
  // Text held back because it might still become a record comes out only here; without this call
  // an unfinished "Rendered 10" at the end would be lost.
  taken.passed += records.rest();
  return taken;
}

// As POV-Ray 3.7 writes them with +V: one record per finished block, each ended by "\r", the
// last one by "\r\n".
const std::string kRecords =
    "Rendered 1024 of 20000 pixels (5%)\rRendered 2048 of 20000 pixels (10%)\r"
    "Rendered 20000 of 20000 pixels (100%)\r\n";

TEST(ProgressRecords, TakesTheRecordsOutOfTheMessagesWhereverTheReadsCutThem) {
  const std::string before = "==== [Rendering...] ====\n";
  const std::string after = "----\nRender Statistics\n";
  const std::string all = before + kRecords + after;
  const struct {
    const char* name;
    Pieces pieces;
  } cases[] = {
      {"at once", {all}},
      {"a byte at a time", [&] {
         Pieces bytes;
         for (const char character : all) bytes.emplace_back(1, character);
         // One byte per piece puts a cut at every possible place, also between the last "\r" and
         // its "\n".
         return bytes;
       }()},
      {"cut inside a record and its number",
       {before + "Rendered 10", "24 of 20000 pix", "els (5%)\rRendered 2048 of 20000 pixels (10%)",
        "\rRendered 20000 of 20000 pixels (100%)\r", "\n" + after}},
  };
  for (const auto& each : cases) {
    const Taken hidden = takeAll(each.pieces, false);
    // The line end goes with the record: the "\n" after the last "\r" must vanish too, even when
    // it arrives in the next piece.
    EXPECT_EQ(hidden.passed, before + after) << each.name;
    EXPECT_EQ(hidden.done, (std::vector<long long>{1024, 2048, 20000})) << each.name;
    // Showing the records changes only what passes; the counts must be found just the same.
    const Taken shown = takeAll(each.pieces, true);
    EXPECT_EQ(shown.passed, all) << each.name;
    EXPECT_EQ(shown.done, hidden.done) << each.name;
  }
}

// A near miss must come out byte for byte and count nothing, or the user would lose a real
// message.
TEST(ProgressRecords, PassesWhatOnlyLooksLikeARecord) {
  for (const std::string text : {
           "Rendering time 3 s\n",                   // the same start, then not
           "Scene: Rendered 1024 of 20000 pixels\r",  // not at the start of a line
           "Rendered 1024 of 20000 pixels (5%)\n",    // not ended by \r
           "Rendered  of 20000 pixels (5%)\r",       // no number
           "Rendered 10",                            // cut off by the end of the messages
       }) {
    const Taken taken = takeAll({text}, false);
    EXPECT_EQ(taken.passed, text);
    EXPECT_TRUE(taken.done.empty()) << text;
  }
}

// The writer's clock reads `now` through `this`, so a copy of this object would still follow the
// clock of the first one. `now` is declared before the writer and so has its value when the writer
// is built.
struct ProgressCase {
  testing::MemoryFiles files;
  long long now = 5000;
  ProgressWriter writer{"job/.bandrun/part2.progress", "farm3", 4321, [this] { return now; },
                        "boot7/555"};

  void clockAt(long long milliseconds) { now = milliseconds; }
  // Throws if no record has been written yet, since `at` does not add a missing path.
  bandfarm::StateRecord last() const {
    return bandfarm::readStateRecord(files.files.at("job/.bandrun/part2.progress"));
  }
};

TEST(ProgressFile, IsWrittenAtOnceThenAtMostOnceASecondAndAtTheEnd) {
  ProgressCase progress;
  // The constructor itself writes the first record, with the expected total of 800, before any
  // count is known.
  ProgressFile file(progress.writer, progress.files, 800);
  EXPECT_EQ(progress.last(), (bandfarm::StateRecord{{"computer", "farm3"},
                                                     {"process", "4321"},
                                                     {"identity", "boot7/555"},
                                                     {"start", "5000"},
                                                     {"updated", "5000"},
                                                     {"done", "0"},
                                                     {"total", "800"},
                                                     {"state", "rendering"}}));
  progress.clockAt(5400);
  file.count({256, 768});  // within the second: kept for the next write
  EXPECT_EQ(progress.files.replacements.size(), 1U);
  // Exactly 1000 ms after the write at 5000, which is enough. The pulse then writes the count kept
  // since 5400, and the renderer's total of 768 replaces the 800.
  progress.clockAt(6000);
  file.pulse();
  EXPECT_EQ(progress.files.replacements.size(), 2U);
  EXPECT_EQ(progress.last().at("done"), "256");
  EXPECT_EQ(progress.last().at("total"), "768");
  EXPECT_EQ(progress.last().at("updated"), "6000");
  // Only 500 ms after the last write, so neither the count nor the pulse writes; finish does not
  // wait and brings out the kept 768.
  progress.clockAt(6500);
  file.count({768, 768});
  file.pulse();
  EXPECT_EQ(progress.files.replacements.size(), 2U);
  file.finish(RenderState::rendered);
  EXPECT_EQ(progress.files.replacements.size(), 3U);
  EXPECT_EQ(progress.last().at("done"), "768");
  EXPECT_EQ(progress.last().at("state"), "rendered");
  EXPECT_EQ(progress.last().at("start"), "5000");
  EXPECT_EQ(progress.last().at("updated"), "6500");
  EXPECT_FALSE(file.fault());
}

TEST(ProgressFile, ASecondWithoutRecordsStillRewritesTheTimeAndAFailureIsKept) {
  ProgressCase progress;
  ProgressFile file(progress.writer, progress.files, 800);
  progress.clockAt(7000);
  file.pulse();
  EXPECT_EQ(progress.last().at("updated"), "7000");
  EXPECT_EQ(progress.last().at("done"), "0");
  // The refused write leaves the older record in place, and its status is kept as the fault.
  progress.files.refuseCreate = bandfarm::FileStatus::NoSpace;
  file.finish(RenderState::failed);
  EXPECT_EQ(file.fault(), bandfarm::FileStatus::NoSpace);
  progress.files.refuseCreate.reset();
  // This write succeeds and is stored, yet it must not clear the earlier fault.
  file.finish(RenderState::failed);
  EXPECT_EQ(progress.last().at("state"), "failed");
  EXPECT_EQ(file.fault(), bandfarm::FileStatus::NoSpace);  // the first failure
}

TEST(ProgressFile, EachWriteKeepsTheRecordOfARenderStoppedThenAndTheEndTakesItBack) {
  ProgressCase progress;
  const std::string path = "job/.bandrun/part2.progress";
  ProgressFile file(progress.writer, progress.files, 800);
  // What the end of a stopped run writes: the record so far, stopped, with its own time.
  const auto stoppedAt = [&](long long time) {
    // The kept text stops just before the value of its last field, "updated"; the time and a line
    // feed complete it, so a stopping run has only a number to add.
    return bandfarm::readStateRecord(progress.files.stoppedRecords.at(path) +
                                     std::to_string(time) + "\n");
  };
  bandfarm::StateRecord expected = progress.last();
  expected["state"] = "stopped";
  expected["updated"] = "9999";
  EXPECT_EQ(stoppedAt(9999), expected);
  progress.clockAt(6000);
  // A full second has passed since the write at 5000, so the count writes at once, without a
  // pulse, and renews the stopped record too.
  file.count({256, 768});
  EXPECT_EQ(stoppedAt(6100).at("done"), "256");
  EXPECT_EQ(stoppedAt(6100).at("total"), "768");
  EXPECT_EQ(stoppedAt(6100).at("updated"), "6100");
  file.finish(RenderState::rendered);
  // With the record taken back, a stop after the end has no "stopped" text left to put over
  // "rendered".
  EXPECT_FALSE(progress.files.stoppedRecords.contains(path));
}

}  // namespace
}  // namespace bandrender
