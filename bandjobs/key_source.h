// Where the numeric entry's keys come from: the keyboard through the terminal, or the bytes of
// a redirected standard input. Keys typed before they are asked for wait in the input and are
// read first, in the order typed.
#pragma once

#include <deque>
#include <functional>
#include <optional>

#include "bandjobs/key_decoder.h"
#include "bandjobs/keys.h"
#include "bandjobs/terminal.h"

namespace bandjobs {

class KeySource {
 public:
  virtual ~KeySource() = default;
  // The next key, waiting as long as it takes; nothing once the input has ended.
  virtual std::optional<Key> nextKey() = 0;
  // Whether a key can be read at once, without waiting for the user.
  virtual bool keyWaiting() = 0;
  // Drops every key typed and not yet read.
  virtual void discardWaitingKeys() = 0;
  // The keys are typed on the console keyboard (not read from a redirected input).
  virtual bool fromConsole() const = 0;
};

// Keys decoded from a stream of bytes.
class ByteKeySource : public KeySource {
 public:
  struct ByteInput {
    // One byte, waiting at most timeoutMilliseconds (a negative timeout: without limit).
    std::function<terminal::InputByte(int timeoutMilliseconds)> read;
    std::function<void()> discardWaiting;
  };

  ByteKeySource(ByteInput input, KeyOrigin origin);

  std::optional<Key> nextKey() override;
  bool keyWaiting() override;
  void discardWaitingKeys() override;
  bool fromConsole() const override;

 private:
  // Reads bytes until one more key is decoded; waits firstByteTimeoutMs for a first byte.
  bool decodeKey(int firstByteTimeoutMs);

  ByteInput input_;
  KeyOrigin origin_;
  KeyDecoder decoder_;
  std::deque<Key> decoded_;
  bool ended_ = false;
};

// The keys of this run's standard input: the keyboard when standard input is the console,
// otherwise its bytes.
ByteKeySource standardInputKeys();

}  // namespace bandjobs
