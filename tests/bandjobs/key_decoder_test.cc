#include "bandjobs/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace bandjobs {
namespace {

// A pause of the input longer than the escape timeout, as a byte the tables can hold.
constexpr char kPause = '\xff';

std::vector<Key> decode(KeyOrigin origin, const std::string& bytes) {
  KeyDecoder decoder(origin);
  std::vector<Key> keys;
  for (char c : bytes) {
    if (c == kPause && origin == KeyOrigin::Terminal) {
      if (decoder.inSequence()) decoder.timeOut();
    } else {
      decoder.feed(static_cast<unsigned char>(c));
    }
    while (auto key = decoder.takeKey()) keys.push_back(*key);
  }
  return keys;
}

// The bytes with the non-printable ones as \xNN, for failure messages.
std::string printable(const std::string& bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7f) {
      text.push_back(static_cast<char>(c));
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      text += hex;
    }
  }
  return text;
}

struct DecoderCase {
  std::string bytes;
  std::vector<Key> keys;
};

using namespace keys;

const DecoderCase kTerminalCases[] = {
    {"12", {'1', '2'}},
    {"\r", {kEnter}},
    {"\n", {kCtrlJ}},
    {"\x7f", {kBackspace}},
    {"\b", {kBackspace}},
    {"\x03", {kCtrlC}},
    {std::string("\0", 1), {kCtrlSpace}},
    {"\xe9", {0xe9}},
    // Cursor keys in the CSI form of xterm and tmux and the SS3 form of application mode.
    {"\x1b[A\x1b[B\x1b[C\x1b[D", {kUp, kDown, kRight, kLeft}},
    {"\x1bOA\x1bOB\x1bOC\x1bOD", {kUp, kDown, kRight, kLeft}},
    {"\x1b[H\x1b[F\x1bOH\x1bOF", {kHome, kEnd, kHome, kEnd}},
    {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {kHome, kEnd, kHome, kEnd}},
    {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {kInsert, kDelete, kPageUp, kPageDown}},
    // Modifiers: Shift is the key itself, Ctrl has keys of its own, Alt makes nothing.
    {"\x1b[1;2D\x1b[1;2H", {kLeft, kHome}},
    {"\x1b[1;5D\x1b[1;5C\x1b[1;5H\x1b[1;5F", {kCtrlLeft, kCtrlRight, kCtrlHome, kCtrlEnd}},
    {"\x1b[5;5~\x1b[6;5~", {kCtrlPageUp, kCtrlPageDown}},
    {"\x1b[1;6D", {kCtrlLeft}},
    {"\x1b[1;5A\x1b[1;5B\x1b[3;5~\x1b[1;3D1", {'1'}},
    {"\x1bOc\x1bOd\x1bOa", {kCtrlRight, kCtrlLeft}},
    {"\x1b[Z", {kShiftTab}},
    // Function keys: SS3 P-S, CSI numbers, the Linux console's CSI [ A-E.
    {"\x1bOP\x1bOQ\x1bOR\x1bOS", {functionKey(kF1, 1), functionKey(kF1, 2), functionKey(kF1, 3),
                                  functionKey(kF1, 4)}},
    {"\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~",
     {functionKey(kF1, 5), functionKey(kF1, 6), functionKey(kF1, 10), functionKey(kF1, 11),
      functionKey(kF1, 12)}},
    {"\x1b[11~\x1b[[A\x1b[[E", {functionKey(kF1, 1), functionKey(kF1, 1), functionKey(kF1, 5)}},
    {"\x1b[1;2P\x1b[24;2~", {functionKey(kShiftF1, 1), functionKey(kShiftF1, 12)}},
    {"\x1b[1;5Q\x1b[15;5~", {functionKey(kCtrlF1, 2), functionKey(kCtrlF1, 5)}},
    {"\x1b[1;3R\x1b[23;3~\x1b[17;7~", {functionKey(kAltF1, 3), functionKey(kAltF1, 11),
                                       functionKey(kAltF1, 6)}},
    {"\x1bO2S", {functionKey(kShiftF1, 4)}},
    // The Linux console's and rxvt's Shift-F3 to Shift-F10; rxvt's modifier suffixes.
    {"\x1b[25~\x1b[34~", {functionKey(kShiftF1, 3), functionKey(kShiftF1, 10)}},
    {"\x1b[11^\x1b[23$\x1b[7^\x1b[2$\x1b[5@",
     {functionKey(kCtrlF1, 1), functionKey(kShiftF1, 11), kCtrlHome, kInsert, kCtrlPageUp}},
    {"\x1b[a\x1b[d", {kUp, kLeft}},
    // Esc alone, then Alt combinations.
    {"\x1b\xff", {kEsc}},
    {"\x1b\xff" "5", {kEsc, '5'}},
    {"\x1b\x1b\xff", {kEsc, kEsc}},
    {"\x1b\x03", {kEsc, kCtrlC}},
    {"\x1b" "a\x1b" "A\x1b" "7\x1b-\x1b=", {altKey('a'), altKey('a'), altKey('7'), altKey('-'),
                                          altKey('=')}},
    {"\x1bO\xff", {altKey('o')}},
    {"\x1b[\xff" "1", {'1'}},
    {"\x1b,1", {'1'}},
    {"\x1b\x7f" "1", {'1'}},
    // Unknown or broken sequences are dropped whole and never swallow the next key.
    {"\x1b[99~1", {'1'}},
    {"\x1b[?1;2c1", {'1'}},
    {"\x1b[1;2;3A1", {'1'}},
    {"\x1b[E1", {'1'}},
    {"\x1b[[Z1", {'1'}},
    {"\x1b[1;5\x03", {kCtrlC}},
    {"\x1b[1;5\xff" "1", {'1'}},
    {"\x1b[1\x1b[A", {kUp}},
    {"\x1b[3$1", {kDelete, '1'}},
};

TEST(KeyDecoder, DecodesTerminalSequences) {
  for (const auto& c : kTerminalCases) {
    EXPECT_EQ(decode(KeyOrigin::Terminal, c.bytes), c.keys) << printable(c.bytes);
  }
}

const DecoderCase kRedirectedCases[] = {
    // An LF alone ends a line; the LF of CR LF does nothing beyond Ctrl-J.
    {"640\n", {'6', '4', '0', kEnter}},
    {"640\r\n", {'6', '4', '0', kEnter, kCtrlJ}},
    {"\n\n", {kEnter, kEnter}},
    {"\r\r\n\n", {kEnter, kEnter, kCtrlJ, kEnter}},
    // Every other byte is its own key: no escape sequences, 127 is a character.
    {"\x1b[A", {kEsc, '[', 'A'}},
    {"\x7f\b\t\x03", {kDeleteCharacter, kBackspace, kTab, kCtrlC}},
};

TEST(KeyDecoder, TakesRedirectedBytesAsKeys) {
  for (const auto& c : kRedirectedCases) {
    EXPECT_EQ(decode(KeyOrigin::RedirectedInput, c.bytes), c.keys) << printable(c.bytes);
  }
}

TEST(KeyDecoder, IgnoresAnEndlessUnknownSequenceWhole) {
  std::string sequence = "\x1b[";
  for (int i = 0; i < 100000; ++i) sequence += "1;";
  EXPECT_EQ(decode(KeyOrigin::Terminal, sequence + "Ax"), std::vector<Key>{'x'});
  // Cut short, its first parameters could look like a known key's: they must not.
  EXPECT_EQ(decode(KeyOrigin::Terminal, "\x1b[1;5" + std::string(40, '0') + "Ax"),
            std::vector<Key>{'x'});
}

TEST(KeyDecoder, ResetForgetsAPartSequenceAndUntakenKeys) {
  KeyDecoder decoder(KeyOrigin::Terminal);
  decoder.feed('1');
  decoder.feed(27);
  decoder.feed('[');
  decoder.reset();
  EXPECT_FALSE(decoder.inSequence());
  EXPECT_EQ(decoder.takeKey(), std::nullopt);
  decoder.feed('A');
  EXPECT_EQ(decoder.takeKey(), 'A');
}

}  // namespace
}  // namespace bandjobs
