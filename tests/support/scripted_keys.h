// Keys as data for the numeric entry's tests: a KeySource that hands out a fixed sequence.
#pragma once

#include <deque>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "bandjobs/key_source.h"
#include "bandjobs/keys.h"

namespace bandjobs::testing {

// Where the user stops typing: the keys before it were typed ahead, and no key is waiting
// until the entry asks for the next one.
constexpr Key kPause = -1;

// One piece of a key sequence: the keys of a typed text, or a single key.
// Not explicit on purpose: keySequence({"123", kHome, "9"}) mixes texts and keys.
struct KeyPiece {
  // cppcheck-suppress noExplicitConstructor
  KeyPiece(const char* text) {
    for (unsigned char c : std::string_view(text)) keys.push_back(c);
  }
  // cppcheck-suppress noExplicitConstructor
  KeyPiece(Key key) : keys{key} {}
  std::vector<Key> keys;
};

inline std::vector<Key> keySequence(std::initializer_list<KeyPiece> pieces) {
  std::vector<Key> sequence;
  for (const KeyPiece& piece : pieces) {
    sequence.insert(sequence.end(), piece.keys.begin(), piece.keys.end());
  }
  return sequence;
}

class ScriptedKeys : public KeySource {
 public:
  explicit ScriptedKeys(const std::vector<Key>& keys, bool fromConsole = true)
      : keys_(keys.begin(), keys.end()), fromConsole_(fromConsole) {}

  // Called whenever the entry waits for a key (to look at the screen at that moment).
  std::function<void()> onWait;
  int discards = 0;

  std::optional<Key> nextKey() override {
    if (onWait) onWait();
    while (!keys_.empty() && keys_.front() == kPause) keys_.pop_front();
    if (keys_.empty()) return std::nullopt;
    const Key key = keys_.front();
    keys_.pop_front();
    return key;
  }
  bool keyWaiting() override { return !keys_.empty() && keys_.front() != kPause; }
  void discardWaitingKeys() override {
    ++discards;
    while (keyWaiting()) keys_.pop_front();
  }
  bool fromConsole() const override { return fromConsole_; }
  size_t keysLeft() const { return keys_.size(); }

 private:
  std::deque<Key> keys_;
  bool fromConsole_;
};

}  // namespace bandjobs::testing
