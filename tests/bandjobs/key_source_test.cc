/*
 * Checks the key source that reads bytes or whole keys through an input function and hands them
 * out as keys. ScriptedBytes plays a fixed series of reads and notes the timeout of each, so a
 * test can check the keys and also how long the source was ready to wait. That is -1 for no limit,
 * 0 for a mere look and kEscapeSequenceTimeoutMs within an escape sequence.
 */
#include "bandjobs/key_source.h"

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <vector>

namespace bandjobs {
namespace {

using terminal::InputByte;
using terminal::InputStatus;

InputByte byte(unsigned char b) { return {InputStatus::Byte, b}; }
InputByte key(Key k) { return {InputStatus::Key, 0, k}; }
const InputByte kTimeout{InputStatus::Timeout, 0};
const InputByte kEnd{InputStatus::EndOfInput, 0};

// A byte stream as data; records how long each read was allowed to wait.
struct ScriptedBytes {
  explicit ScriptedBytes(std::initializer_list<InputByte> script) : bytes(script) {}

  std::deque<InputByte> bytes;
  std::vector<int> timeouts;
  int discards = 0;

  // Both functions hold this object's address, so it must stay in place for as long as the key
  // source uses them.
  ByteKeySource::ByteInput input() {
    return {[this](int timeout) {
              timeouts.push_back(timeout);
              // A script that has run out reports the end of input at each further read.
              if (bytes.empty()) return kEnd;
              const InputByte next = bytes.front();
              bytes.pop_front();
              return next;
            },
            [this] { ++discards; }};
  }
};

TEST(ByteKeySource, WaitsForAKeyWithoutLimitAndForTheRestOfASequenceBriefly) {
  ScriptedBytes in({byte(27), byte('['), byte('D'), byte(27), kTimeout, byte('1')});
  ByteKeySource keys(in.input(), KeyOrigin::Terminal);
  EXPECT_EQ(keys.nextKey(), keys::kLeft);
  EXPECT_EQ(keys.nextKey(), keys::kEsc);
  EXPECT_EQ(keys.nextKey(), '1');
  // Left takes one unlimited wait for ESC and two brief ones for "[" and "D". The lone ESC takes
  // an unlimited wait and a brief one that runs out; '1' takes the last.
  EXPECT_EQ(in.timeouts, (std::vector<int>{-1, kEscapeSequenceTimeoutMs, kEscapeSequenceTimeoutMs,
                                           -1, kEscapeSequenceTimeoutMs, -1}));
  EXPECT_TRUE(keys.fromConsole());
}

TEST(ByteKeySource, TellsWhetherAKeyIsWaitingWithoutLosingIt) {
  ScriptedBytes in({byte('7'), kTimeout, byte(27), byte('O'), byte('P'), byte('8')});
  ByteKeySource keys(in.input(), KeyOrigin::Terminal);
  EXPECT_TRUE(keys.keyWaiting());
  // The second look must answer from the key already held. If it read again, it would use up the
  // timeout that the later false answer depends on.
  EXPECT_TRUE(keys.keyWaiting());
  EXPECT_EQ(keys.nextKey(), '7');
  EXPECT_FALSE(keys.keyWaiting());
  // A sequence that has begun to arrive is read whole.
  EXPECT_TRUE(keys.keyWaiting());
  EXPECT_EQ(keys.nextKey(), keys::functionKey(keys::kF1, 1));
  EXPECT_EQ(keys.nextKey(), '8');
  EXPECT_EQ(in.timeouts.front(), 0);
}

TEST(ByteKeySource, EndsWithTheInput) {
  ScriptedBytes in({byte('5'), byte('\n'), byte(27)});
  ByteKeySource keys(in.input(), KeyOrigin::RedirectedInput);
  EXPECT_FALSE(keys.fromConsole());
  EXPECT_EQ(keys.nextKey(), '5');
  EXPECT_EQ(keys.nextKey(), keys::kEnter);
  // Redirected input has no escape sequences, so the byte 27 is a key at once.
  EXPECT_EQ(keys.nextKey(), keys::kEsc);
  EXPECT_EQ(keys.nextKey(), std::nullopt);
  EXPECT_FALSE(keys.keyWaiting());
  EXPECT_EQ(keys.nextKey(), std::nullopt);
}

// The end of input closes an open sequence as a timeout would, and only the next call reports the
// end.
TEST(ByteKeySource, AnEscapeCutOffByTheEndOfInputIsEsc) {
  ScriptedBytes in({byte(27)});
  ByteKeySource keys(in.input(), KeyOrigin::Terminal);
  EXPECT_EQ(keys.nextKey(), keys::kEsc);
  EXPECT_EQ(keys.nextKey(), std::nullopt);
}

// A console that reports whole keys: each is taken as it comes, a waiting one without delay.
TEST(ByteKeySource, TakesWholeKeysFromAConsoleThatReportsKeys) {
  ScriptedBytes in({key(keys::kHome), key(keys::kEsc), key('5'), kTimeout, key(keys::kCtrlC)});
  ByteKeySource keys(in.input(), KeyOrigin::Terminal);
  EXPECT_EQ(keys.nextKey(), keys::kHome);
  EXPECT_EQ(keys.nextKey(), keys::kEsc) << "an Esc key waits for no sequence";
  EXPECT_TRUE(keys.keyWaiting());
  EXPECT_EQ(keys.nextKey(), '5');
  EXPECT_FALSE(keys.keyWaiting());
  EXPECT_EQ(keys.nextKey(), keys::kCtrlC);
  // Six calls make five reads: the '5' found by the first look is handed out without another one.
  EXPECT_EQ(in.timeouts, (std::vector<int>{-1, -1, 0, 0, -1}));
}

TEST(ByteKeySource, DiscardDropsTheKeysReadAheadAndTheWaitingInput) {
  ScriptedBytes in({byte('1'), byte('2'), kTimeout, byte('3')});
  ByteKeySource keys(in.input(), KeyOrigin::Terminal);
  EXPECT_TRUE(keys.keyWaiting());
  keys.discardWaitingKeys();
  EXPECT_EQ(in.discards, 1);
  // The scripted discard only counts its calls and leaves the bytes in place. So '2' still
  // arrives, while the '1' read ahead is gone.
  EXPECT_EQ(keys.nextKey(), '2');
}

}  // namespace
}  // namespace bandjobs
