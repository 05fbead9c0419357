// Turns the bytes of standard input into keys. From a terminal, the escape sequences that
// xterm, tmux and the Linux console send for the extended keys become those keys; from a
// redirected input every byte is the key of that character, except that a text file's LF
// ends a line.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "bandjobs/keys.h"

namespace bandjobs {

enum class KeyOrigin { Terminal, RedirectedInput };

// How long a terminal may pause inside an escape sequence; after a lone ESC this long, it was
// the Esc key.
constexpr int kEscapeSequenceTimeoutMs = 50;

class KeyDecoder {
 public:
  explicit KeyDecoder(KeyOrigin origin);

  // One byte of input. A byte may complete a key, or two (an ESC that turns out to stand
  // alone, and the byte after it).
  void feed(unsigned char byte);
  // No byte came within kEscapeSequenceTimeoutMs while inSequence(): a lone ESC is Esc, ESC O
  // is Alt-O, and any other unfinished sequence is dropped.
  void timeOut();
  // The oldest decoded key not yet taken.
  std::optional<Key> takeKey();
  // Bytes of an escape sequence have been read but the sequence is not complete yet.
  bool inSequence() const;
  // Forget the keys not yet taken and a partly read sequence (waiting input was discarded).
  void reset();

 private:
  enum class State { Ground, AfterEscape, ControlSequence, ShiftSequence, LinuxFunctionKey };

  void feedRedirected(unsigned char byte);
  void feedGround(unsigned char byte);
  void feedAfterEscape(unsigned char byte);
  void feedSequence(unsigned char byte);
  void feedLinuxFunctionKey(unsigned char byte);
  void finishSequence(unsigned char finalByte);
  void emit(std::optional<Key> key);

  KeyOrigin origin_;
  State state_ = State::Ground;
  std::string parameters_;  // the parameter bytes of the sequence being read
  bool afterCarriageReturn_ = false;
  std::deque<Key> decoded_;
};

}  // namespace bandjobs
