// The Windows console keyboard: a key event (virtual-key code, character, Ctrl/Alt/Shift state)
// as one key of the key table, the way the PC keyboard gave it to DOS programs.
#pragma once

#include <windows.h>

#include <optional>

#include "bandjobs/keys.h"

namespace bandjobs {

// The key of a key-down event; nothing for a release, a lone modifier or a combination
// without a key of its own. The event's repeat count is the caller's.
std::optional<Key> consoleKey(const KEY_EVENT_RECORD& event);

// The code page 437 code of a typed character; nothing when the code page has none.
std::optional<unsigned char> cp437Code(char16_t character);

}  // namespace bandjobs
