/*
 * Supplies keys one at a time, feeding input bytes to the decoder until it yields a key, which is
 * queued in decoded_. Both nextKey and keyWaiting rely on decodeKey, with different waits for a
 * first byte; a key that keyWaiting finds stays queued for nextKey.
 */
#include "bandjobs/key_source.h"

#include <utility>

#include "bandjobs/run_end.h"

namespace bandjobs {
namespace {

constexpr int kWithoutLimit = -1;
constexpr int kAtOnce = 0;

}  // namespace

ByteKeySource::ByteKeySource(ByteInput input, KeyOrigin origin)
    : input_(std::move(input)), origin_(origin), decoder_(origin) {}

std::optional<Key> ByteKeySource::nextKey() {
  if (decoded_.empty() && !decodeKey(kWithoutLimit)) return std::nullopt;
  const Key key = decoded_.front();
  decoded_.pop_front();
  return key;
}

// Can still block briefly: after a lone ESC, decodeKey waits up to 50 ms for another byte before
// Esc counts as waiting.
bool ByteKeySource::keyWaiting() { return !decoded_.empty() || decodeKey(kAtOnce); }

void ByteKeySource::discardWaitingKeys() {
  decoded_.clear();
  decoder_.reset();
  input_.discardWaiting();
}

bool ByteKeySource::fromConsole() const { return origin_ == KeyOrigin::Terminal; }

bool ByteKeySource::decodeKey(int firstByteTimeoutMs) {
  for (;;) {
    if (const auto key = decoder_.takeKey()) {
      decoded_.push_back(*key);
      return true;
    }
    // Checked after takeKey, so a key completed by the timeOut at end of input is still delivered
    // first.
    if (ended_) return false;
    // The rest of an escape sequence comes at once, or the sequence was a lone Esc.
    const bool inSequence = decoder_.inSequence();
    const terminal::InputByte in =
        input_.read(inSequence ? kEscapeSequenceTimeoutMs : firstByteTimeoutMs);
    switch (in.status) {
      case terminal::InputStatus::Byte:
        decoder_.feed(in.byte);
        break;
      case terminal::InputStatus::Key:
        // A console that reports keys sends no escape sequences to finish first.
        decoded_.push_back(in.key);
        return true;
      case terminal::InputStatus::Timeout:
        if (!inSequence) return false;
        // This may drop the sequence without giving a key; the loop then reads again with the
        // caller's timeout.
        decoder_.timeOut();
        break;
      case terminal::InputStatus::EndOfInput:
        if (inSequence) decoder_.timeOut();
        ended_ = true;
        break;
    }
  }
}

ByteKeySource standardInputKeys() {
  const KeyOrigin origin =
      standardStreams().inputIsConsole ? KeyOrigin::Terminal : KeyOrigin::RedirectedInput;
  return ByteKeySource({terminal::readInputByte, terminal::discardWaitingInput}, origin);
}

}  // namespace bandjobs
