#include "bandjobs/console_keys_windows.h"

#include "bandjobs/cp437.h"

namespace bandjobs {
namespace {

constexpr char16_t kFirstPrintable = 0x20;
constexpr char16_t kDeleteCode = 0x7F;
constexpr int kHighCodes = 0x80;
constexpr int kCodeCount = 256;

struct Modifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

Modifiers modifiersOf(DWORD state) {
  return {(state & SHIFT_PRESSED) != 0, (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0,
          (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0};
}

bool isModifierKey(WORD virtualKey) {
  switch (virtualKey) {
    case VK_SHIFT: case VK_CONTROL: case VK_MENU: case VK_LSHIFT: case VK_RSHIFT:
    case VK_LCONTROL: case VK_RCONTROL: case VK_LMENU: case VK_RMENU: case VK_CAPITAL:
    case VK_NUMLOCK: case VK_SCROLL: case VK_LWIN: case VK_RWIN: case VK_APPS:
      return true;
    default:
      return false;
  }
}

// The cursor pad: with Shift the key itself, with Ctrl some have a key of their own, with Alt
// none of them means anything to the entry (as the terminal decoder takes them).
std::optional<Key> cursorPadKey(WORD virtualKey, Modifiers modifiers) {
  struct PadKey {
    WORD virtualKey;
    Key plain;
    std::optional<Key> withCtrl;
  };
  constexpr PadKey kPad[] = {
      {VK_UP, keys::kUp, std::nullopt},          {VK_DOWN, keys::kDown, std::nullopt},
      {VK_LEFT, keys::kLeft, keys::kCtrlLeft},   {VK_RIGHT, keys::kRight, keys::kCtrlRight},
      {VK_HOME, keys::kHome, keys::kCtrlHome},   {VK_END, keys::kEnd, keys::kCtrlEnd},
      {VK_PRIOR, keys::kPageUp, keys::kCtrlPageUp}, {VK_NEXT, keys::kPageDown, keys::kCtrlPageDown},
      {VK_INSERT, keys::kInsert, std::nullopt},  {VK_DELETE, keys::kDelete, std::nullopt},
  };
  for (const PadKey& pad : kPad) {
    if (pad.virtualKey != virtualKey) continue;
    if (modifiers.alt) return std::nullopt;
    return modifiers.ctrl ? pad.withCtrl : pad.plain;
  }
  return std::nullopt;
}

bool isPadKey(WORD virtualKey) {
  return cursorPadKey(virtualKey, Modifiers{}).has_value();
}

// As the PC keyboard ranks them: Alt over Ctrl over Shift.
Key functionKey(int number, Modifiers modifiers) {
  if (modifiers.alt) return keys::functionKey(keys::kAltF1, number);
  if (modifiers.ctrl) return keys::functionKey(keys::kCtrlF1, number);
  if (modifiers.shift) return keys::functionKey(keys::kShiftF1, number);
  return keys::functionKey(keys::kF1, number);
}

bool isFunctionKey(WORD virtualKey) {
  return virtualKey >= VK_F1 && virtualKey < VK_F1 + keys::kFunctionKeyCount;
}

// Alt forms a key with the letters, digits, "-" and "=" of the key itself, whatever the layout
// makes of them, as the PC's scan codes did.
std::optional<Key> altKey(WORD virtualKey) {
  if (virtualKey >= 'A' && virtualKey <= 'Z') return keys::altKey(virtualKey - 'A' + 'a');
  if (virtualKey >= '0' && virtualKey <= '9') return keys::altKey(static_cast<unsigned char>(virtualKey));
  if (virtualKey == VK_OEM_MINUS) return keys::altKey('-');
  if (virtualKey == VK_OEM_PLUS) return keys::altKey('=');
  return std::nullopt;
}

// Ctrl keys that a console may report without their control character.
std::optional<Key> ctrlKey(WORD virtualKey) {
  if (virtualKey >= 'A' && virtualKey <= 'Z') return virtualKey - 'A' + keys::kCtrlA;
  if (virtualKey == '2') return keys::kCtrlSpace;
  if (virtualKey == '6') return keys::kCtrlCaret;
  if (virtualKey == VK_OEM_MINUS) return keys::kCtrlUnderscore;
  return std::nullopt;
}

// Keys whose meaning is the key, not the character a console gives them.
std::optional<Key> namedKey(const KEY_EVENT_RECORD& event, Modifiers modifiers) {
  switch (event.wVirtualKeyCode) {
    case VK_ESCAPE: return keys::kEsc;  // Wine reports it without its character
    case VK_TAB: return modifiers.shift ? keys::kShiftTab : keys::kTab;
    case VK_BACK: return modifiers.ctrl ? keys::kDeleteCharacter : keys::kBackspace;
    case VK_RETURN: return modifiers.ctrl ? keys::kCtrlJ : keys::kEnter;
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<unsigned char> cp437Code(char16_t character) {
  if (character <= kDeleteCode) return static_cast<unsigned char>(character);
  for (int code = kHighCodes; code < kCodeCount; ++code) {
    if (cp437CodePoint(static_cast<unsigned char>(code)) == character) {
      return static_cast<unsigned char>(code);
    }
  }
  return std::nullopt;
}

std::optional<Key> consoleKey(const KEY_EVENT_RECORD& event) {
  if (!event.bKeyDown || isModifierKey(event.wVirtualKeyCode)) return std::nullopt;
  const WORD virtualKey = event.wVirtualKeyCode;
  const Modifiers modifiers = modifiersOf(event.dwControlKeyState);
  const char16_t character = static_cast<char16_t>(event.uChar.UnicodeChar);
  if (isPadKey(virtualKey)) return cursorPadKey(virtualKey, modifiers);
  if (isFunctionKey(virtualKey)) return functionKey(virtualKey - VK_F1 + 1, modifiers);
  if (const auto named = namedKey(event, modifiers)) return named;
  // AltGr is Ctrl and Alt together and types a character of its own.
  const bool altGraph = modifiers.alt && modifiers.ctrl && character >= kFirstPrintable;
  if (modifiers.alt && !altGraph) return altKey(virtualKey);
  if (character != 0) {
    const auto code = cp437Code(character);
    if (!code) return std::nullopt;
    return *code;
  }
  if (modifiers.ctrl) return ctrlKey(virtualKey);
  return std::nullopt;
}

}  // namespace bandjobs
