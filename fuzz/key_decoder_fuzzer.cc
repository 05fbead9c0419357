// The key decoder under any byte stream, with time-outs and resets anywhere: it yields only
// keys of the key table's range, at most two per byte; outside a sequence a byte other than
// ESC is one key of its own; a redirected input gives one key per byte.
//
// Input: a flags byte (bit 0: from a terminal), then the bytes. 0xFF takes the next byte:
// 0xFF is the byte 0xFF, 0xFE a reset, anything else a time-out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "bandjobs/key_decoder.h"
#include "bandjobs/keys.h"

namespace {

using namespace bandjobs;

constexpr uint8_t kEscapeByte = 0xFF;
constexpr uint8_t kResetByte = 0xFE;
constexpr unsigned char kEsc = 27;
constexpr unsigned char kCarriageReturn = 13;
constexpr unsigned char kLineFeed = 10;
constexpr unsigned char kTerminalBackspace = 127;

void require(bool condition) {
  if (!condition) std::abort();
}

std::vector<Key> takeAll(KeyDecoder& decoder) {
  std::vector<Key> keys;
  while (const std::optional<Key> key = decoder.takeKey()) {
    require(*key >= 0 && *key < keys::kAltEnd);
    keys.push_back(*key);
  }
  return keys;
}

class Checker {
 public:
  explicit Checker(KeyOrigin origin) : origin_(origin), decoder_(origin) {}

  void feed(unsigned char byte) {
    const bool inGround = !decoder_.inSequence();
    decoder_.feed(byte);
    const std::vector<Key> keys = takeAll(decoder_);
    require(keys.size() <= 2);
    if (origin_ == KeyOrigin::RedirectedInput) {
      require(!decoder_.inSequence());
      require(keys == std::vector<Key>{redirectedKey(byte)});
    } else if (inGround && byte != kEsc) {
      require(keys == std::vector<Key>{byte == kTerminalBackspace ? keys::kBackspace : byte});
    }
    afterCarriageReturn_ = byte == kCarriageReturn;
  }
  void timeOut() {
    if (decoder_.inSequence()) decoder_.timeOut();
    require(!decoder_.inSequence());
    require(takeAll(decoder_).size() <= 1);
  }
  void reset() {
    decoder_.reset();
    require(!decoder_.inSequence());
    require(!decoder_.takeKey());
  }

 private:
  Key redirectedKey(unsigned char byte) const {
    if (byte != kLineFeed) return byte;
    return afterCarriageReturn_ ? keys::kCtrlJ : keys::kEnter;
  }

  KeyOrigin origin_;
  KeyDecoder decoder_;
  bool afterCarriageReturn_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Checker checker((data[0] & 1) != 0 ? KeyOrigin::Terminal : KeyOrigin::RedirectedInput);
  for (size_t i = 1; i < size; ++i) {
    if (data[i] != kEscapeByte || i + 1 == size) {
      checker.feed(data[i]);
      continue;
    }
    const uint8_t next = data[++i];
    if (next == kEscapeByte) {
      checker.feed(kEscapeByte);
    } else if (next == kResetByte) {
      checker.reset();
    } else {
      checker.timeOut();
    }
  }
  return 0;
}
