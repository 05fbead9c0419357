/*
 * Checks how a Windows console key event becomes one of the program's own keys. A table pairs the
 * virtual key, character and modifier state of an event with the expected key, or with nullopt
 * where the event stands for none. One test runs the table as key presses and another runs the
 * same rows as releases, so a new row is covered by both. A last test samples the lookup from a
 * character to its code page 437 code.
 */
#include "bandjobs/console_keys_windows.h"

#include <gtest/gtest.h>

#include <optional>

namespace bandjobs {
namespace {

constexpr DWORD kNone = 0;
constexpr DWORD kShift = SHIFT_PRESSED;
constexpr DWORD kCtrl = LEFT_CTRL_PRESSED;
// Some Ctrl rows use this bit in place of the left one, so that both Ctrl keys are covered.
constexpr DWORD kRightCtrl = RIGHT_CTRL_PRESSED;
constexpr DWORD kAlt = LEFT_ALT_PRESSED;
// Windows reports AltGr as right Alt together with left Ctrl. The row that types '@' with this
// state shows that the pair must count neither as Ctrl nor as Alt when the event carries a
// character.
constexpr DWORD kAltGraph = RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED;
// Lock states arrive in the same bit field as the modifiers, so a lit Num Lock must not make '4'
// look like a modified key.
constexpr DWORD kNumLock = NUMLOCK_ON;

struct Case {
  const char* name;
  WORD virtualKey;
  // 0 where the event carries no character. The key must then come from virtualKey and state
  // alone: '6' with Ctrl and no character is still kCtrlCaret, while '5' with Ctrl is no key.
  wchar_t character;
  DWORD state;
  // nullopt marks an event that must be ignored, such as a modifier pressed alone.
  std::optional<Key> key;
};

// The events as the Windows console and Wine's console in a terminal report them.
const Case kCases[] = {
    {"digit", '7', L'7', kNone, '7'},
    {"letter", 'A', L'a', kNone, 'a'},
    {"shifted letter", 'A', L'A', kShift, 'A'},
    {"blank", VK_SPACE, L' ', kNone, ' '},
    {"numeric pad digit", VK_NUMPAD4, L'4', kNumLock, '4'},
    {"character above ASCII in code page 437", 'E', L'\u00E9', kNone, 0x82},
    {"character outside code page 437", 'E', L'\u20AC', kNone, std::nullopt},
    {"Enter", VK_RETURN, L'\r', kNone, keys::kEnter},
    {"Ctrl-Enter", VK_RETURN, L'\n', kCtrl, keys::kCtrlJ},
    {"Backspace", VK_BACK, L'\b', kNone, keys::kBackspace},
    {"Ctrl-Backspace", VK_BACK, L'\x7f', kCtrl, keys::kDeleteCharacter},
    {"Tab", VK_TAB, L'\t', kNone, keys::kTab},
    {"Shift-Tab", VK_TAB, L'\t', kShift, keys::kShiftTab},
    {"Esc with its character", VK_ESCAPE, L'\x1b', kNone, keys::kEsc},
    {"Esc without a character (Wine)", VK_ESCAPE, 0, kNone, keys::kEsc},
    {"Ctrl-C as a key", 'C', L'\x03', kCtrl, keys::kCtrlC},
    {"Ctrl-A", 'A', L'\x01', kRightCtrl, keys::kCtrlA},
    {"Ctrl-2 without a character", '2', 0, kCtrl, keys::kCtrlSpace},
    {"Ctrl-6 without a character", '6', 0, kCtrl, keys::kCtrlCaret},
    {"Ctrl-Z without a character", 'Z', 0, kCtrl, keys::kCtrlZ},
    {"Ctrl with a digit of no key", '5', 0, kCtrl, std::nullopt},
    {"Up", VK_UP, 0, kNone, keys::kUp},
    {"Down", VK_DOWN, 0, kNone, keys::kDown},
    {"Left", VK_LEFT, 0, kNone, keys::kLeft},
    {"Right", VK_RIGHT, 0, kNone, keys::kRight},
    {"Home", VK_HOME, 0, kNone, keys::kHome},
    {"End", VK_END, 0, kNone, keys::kEnd},
    {"PgUp", VK_PRIOR, 0, kNone, keys::kPageUp},
    {"PgDn", VK_NEXT, 0, kNone, keys::kPageDown},
    {"Ins", VK_INSERT, 0, kNone, keys::kInsert},
    {"Del", VK_DELETE, 0, kNone, keys::kDelete},
    {"Shift-Left is Left", VK_LEFT, 0, kShift, keys::kLeft},
    {"Ctrl-Left", VK_LEFT, 0, kCtrl, keys::kCtrlLeft},
    {"Ctrl-Right", VK_RIGHT, 0, kRightCtrl, keys::kCtrlRight},
    {"Ctrl-Home", VK_HOME, 0, kCtrl, keys::kCtrlHome},
    {"Ctrl-End", VK_END, 0, kCtrl, keys::kCtrlEnd},
    {"Ctrl-PgUp", VK_PRIOR, 0, kCtrl, keys::kCtrlPageUp},
    {"Ctrl-PgDn", VK_NEXT, 0, kCtrl, keys::kCtrlPageDown},
    {"Ctrl-Up has no key", VK_UP, 0, kCtrl, std::nullopt},
    {"Ctrl-Del has no key", VK_DELETE, 0, kCtrl, std::nullopt},
    {"Alt-Left has no key", VK_LEFT, 0, kAlt, std::nullopt},
    {"Del of the numeric pad, Num Lock off", VK_DELETE, 0, kNone, keys::kDelete},
    {"F1", VK_F1, 0, kNone, keys::kF1},
    {"F12", VK_F12, 0, kNone, keys::functionKey(keys::kF1, 12)},
    {"Shift-F3", VK_F3, 0, kShift, keys::functionKey(keys::kShiftF1, 3)},
    {"Ctrl-F2", VK_F2, 0, kCtrl, keys::functionKey(keys::kCtrlF1, 2)},
    {"Alt-F4", VK_F4, 0, kAlt, keys::functionKey(keys::kAltF1, 4)},
    {"Alt over Ctrl over Shift", VK_F5, 0, kAlt | kCtrl | kShift, keys::functionKey(keys::kAltF1, 5)},
    {"Alt-X", 'X', L'x', kAlt, keys::altKey('x')},
    {"Alt-Shift-X is Alt-X", 'X', L'X', kAlt | kShift, keys::altKey('x')},
    {"Alt-1", '1', L'1', kAlt, keys::altKey('1')},
    {"Alt-minus", VK_OEM_MINUS, L'-', kAlt, keys::altKey('-')},
    {"Alt-equals", VK_OEM_PLUS, L'=', kAlt, keys::altKey('=')},
    {"Alt with a key of no Alt form", VK_OEM_COMMA, L',', kAlt, std::nullopt},
    {"AltGr types its character", 'Q', L'@', kAltGraph, '@'},
    {"lone Shift", VK_SHIFT, 0, kShift, std::nullopt},
    {"lone Ctrl", VK_CONTROL, 0, kCtrl, std::nullopt},
    {"lone Alt", VK_MENU, 0, kAlt, std::nullopt},
    {"Caps Lock", VK_CAPITAL, 0, kNone, std::nullopt},
    {"a key Wine could not name", 0, 0, kNone, std::nullopt},
};

// The braces zero the whole record, so the scan code stays 0 in each row and no expected key can
// depend on it.
KEY_EVENT_RECORD event(const Case& c, BOOL down) {
  KEY_EVENT_RECORD record{};
  record.bKeyDown = down;
  record.wRepeatCount = 1;
  record.wVirtualKeyCode = c.virtualKey;
  record.uChar.UnicodeChar = c.character;
  record.dwControlKeyState = c.state;
  return record;
}

TEST(ConsoleKeys, KeyDownEventsAreTheKeysOfTheKeyTable) {
  for (const Case& c : kCases) {
    // The row's name goes into the failure message, because EXPECT_EQ lets the loop run on and
    // several rows may fail in one run.
    EXPECT_EQ(consoleKey(event(c, TRUE)), c.key) << c.name;
  }
}

TEST(ConsoleKeys, ReleasesAreNoKeys) {
  for (const Case& c : kCases) {
    // Rows that carry a character must give nothing here too; otherwise one keystroke would count
    // twice, once going down and once coming up.
    EXPECT_EQ(consoleKey(event(c, FALSE)), std::nullopt) << c.name;
  }
}

// Samples both ends of the upper half, 0x80 and 0xFF, and a shade character between them. U+007F
// keeps its own number although the screen draws another glyph for that code. U+0100 lies just
// past one byte, so a lookup that merely cut it to its low byte would give 0 where nullopt is
// expected.
TEST(ConsoleKeys, EveryCodePage437CharacterComesBackAsItsCode) {
  EXPECT_EQ(cp437Code(u'\u00C7'), 0x80);
  EXPECT_EQ(cp437Code(u'\u2591'), 0xB0);
  EXPECT_EQ(cp437Code(u'\u00A0'), 0xFF);
  EXPECT_EQ(cp437Code(u'\x7f'), 0x7F);
  EXPECT_EQ(cp437Code(u'\u0100'), std::nullopt);
}

}  // namespace
}  // namespace bandjobs
