/*
 * Checks the text form of a state record, one name=value line per field, by passing text through
 * the writer and the reader and then looking at the resulting map or at the typed lookups.
 */
#include "common/state_record.h"

#include <gtest/gtest.h>

namespace bandfarm {
namespace {

TEST(StateRecord, ReadsBackWhatItWrote) {
  const StateRecord record = {{"computer", "node7"}, {"line", "bandrender povray +a0.3 -ichess"},
                              {"done", "230400"}};
  EXPECT_EQ(readStateRecord(stateRecordText(record)), record);
}

TEST(StateRecord, ValueRunsToTheLineEndAndKeepsEquals) {
  // The first equals sign ends the name, so "a=b" stays whole; "noise" has none and gives no
  // field, while "empty=" gives one.
  const StateRecord record = readStateRecord("cause=bandcat: a=b\r\nnoise\nempty=\n");
  EXPECT_EQ(record.at("cause"), "bandcat: a=b");
  EXPECT_EQ(record.at("empty"), "");
  EXPECT_FALSE(record.contains("noise"));
}

TEST(StateRecord, LineBreakInAValueCannotForgeAField) {
  // The break must come back as a space, or the reader would take "process=1" for a second field.
  const std::string text = stateRecordText({{"cause", "oops\nprocess=1"}});
  const StateRecord record = readStateRecord(text);
  EXPECT_FALSE(record.contains("process"));
  EXPECT_EQ(record.at("cause"), "oops process=1");
}

TEST(StateRecord, ATextFieldThatIsMissingReadsEmpty) {
  const StateRecord record = readStateRecord("computer=node7\n");
  EXPECT_EQ(textField(record, "computer"), "node7");
  EXPECT_EQ(textField(record, "identity"), "");
}

struct NumberCase {
  const char* name;
  const char* text;
  // Empty when the field is missing or its text isn't entirely a number: "12x" must not read as
  // 12.
  std::optional<long long> expected;
};

class NumberFieldTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberFieldTest, ReadsOnlyWholeNumbers) {
  EXPECT_EQ(numberField(readStateRecord(GetParam().text), "n"), GetParam().expected);
}

// The first value needs more than 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Fields, NumberFieldTest,
    ::testing::Values(NumberCase{"Plain", "n=1798225261123\n", 1798225261123LL},
                      NumberCase{"Negative", "n=-5\n", -5}, NumberCase{"Missing", "m=1\n", {}},
                      NumberCase{"Empty", "n=\n", {}}, NumberCase{"Trailing", "n=12x\n", {}},
                      NumberCase{"Blank", "n= 12\n", {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bandfarm
