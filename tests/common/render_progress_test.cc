/*
 * Turns RenderProgress records into text and back, and checks that no field is lost, that the text
 * can be prepared ahead with just the time to be appended, and that a damaged record gives no
 * value instead of a partial one. For the damaged ones the text is taken apart into a StateRecord,
 * changed in one field and written again.
 */
#include "common/render_progress.h"

#include <gtest/gtest.h>

#include "common/state_record.h"

namespace bandfarm {
namespace {

TEST(RenderProgress, ReadsBackWhatItWroteInEveryState) {
  for (const RenderState state : {RenderState::rendering, RenderState::rendered,
                                  RenderState::failed, RenderState::stopped}) {
    // The numbers all differ, so two fields swapped in writing or reading would show. Both times
    // need more than 32 bits.
    const RenderProgress written{"node7", 4242,  1798225261123, 1798225262140,
                                 230400,  691200, state,         "b7e1/81234"};
    const std::optional<RenderProgress> read = readRenderProgress(renderProgressText(written));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->computer, "node7");
    EXPECT_EQ(read->process, 4242);
    EXPECT_EQ(read->start, 1798225261123);
    EXPECT_EQ(read->updated, 1798225262140);
    EXPECT_EQ(read->done, 230400);
    EXPECT_EQ(read->total, 691200);
    EXPECT_EQ(read->state, state);
    EXPECT_EQ(read->identity, "b7e1/81234");
  }
}

TEST(RenderProgress, TheTextBeforeTheTimeCompletedWithItIsTheWholeRecord) {
  RenderProgress stopped{"node7", 4242,  1798225261123,        0,
                         230400,  691200, RenderState::stopped, "b7e1/81234"};
  // Taken while updated is 0. The same prefix must then serve for 0 and for 1798225262140, so the
  // time has to be the last field, followed by one line end.
  const std::string before = renderProgressTextBeforeTime(stopped);
  for (const std::int64_t updated : {std::int64_t{0}, std::int64_t{1798225262140}}) {
    stopped.updated = updated;
    EXPECT_EQ(before + std::to_string(updated) + "\n", renderProgressText(stopped));
  }
}

// A renderer that cannot tell its start identity (or an older one) leaves the field out.
TEST(RenderProgress, ARecordWithoutAStartIdentityIsWholeAndReadsBackWithNone) {
  const std::string text = renderProgressText({"node7", 1, 2, 3, 4, 5, RenderState::rendering});
  // The field must be absent, not present with an empty value.
  EXPECT_FALSE(readStateRecord(text).contains("identity"));
  const std::optional<RenderProgress> read = readRenderProgress(text);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->identity, "");
}

TEST(RenderProgress, RefusesARecordThatIsNotWhole) {
  // This record has no identity, the one field that may be absent, so every removal in the loop
  // must be refused.
  const StateRecord whole =
      readStateRecord(renderProgressText({"node7", 1, 2, 3, 4, 5, RenderState::rendering}));
  for (const auto& [name, value] : whole) {
    // The field is erased from a copy, because the loop is still walking through the whole record.
    StateRecord without = whole;
    without.erase(name);
    EXPECT_FALSE(readRenderProgress(stateRecordText(without))) << "without " << name;
  }
  StateRecord unknownState = whole;
  unknownState["state"] = "paused";
  EXPECT_FALSE(readRenderProgress(stateRecordText(unknownState)));
  StateRecord notANumber = whole;
  notANumber["done"] = "many";
  EXPECT_FALSE(readRenderProgress(stateRecordText(notANumber)));
}

}  // namespace
}  // namespace bandfarm
