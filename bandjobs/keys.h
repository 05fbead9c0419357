// The keys of the numeric entry as one integer each: a character or Ctrl key keeps its byte
// value (Ctrl-A is 1, Enter is 13, Esc is 27), and the keys that have no byte of their own
// (arrows, Home, F-keys and their Shift/Ctrl/Alt forms) are numbered above 255.
#pragma once

namespace bandjobs {

using Key = int;

namespace keys {

constexpr Key kCtrlSpace = 0;  // Ctrl-2: the NUL byte
constexpr Key kCtrlA = 1;
constexpr Key kCtrlB = 2;
constexpr Key kCtrlC = 3;
constexpr Key kCtrlD = 4;
constexpr Key kCtrlE = 5;
constexpr Key kCtrlF = 6;
constexpr Key kCtrlG = 7;
constexpr Key kBackspace = 8;  // Ctrl-H
constexpr Key kTab = 9;        // Ctrl-I
constexpr Key kCtrlJ = 10;
constexpr Key kCtrlK = 11;
constexpr Key kCtrlL = 12;
constexpr Key kEnter = 13;  // Ctrl-M
constexpr Key kCtrlN = 14;
constexpr Key kCtrlO = 15;
constexpr Key kCtrlP = 16;
constexpr Key kCtrlQ = 17;
constexpr Key kCtrlR = 18;
constexpr Key kCtrlS = 19;
constexpr Key kCtrlT = 20;
constexpr Key kCtrlU = 21;
constexpr Key kCtrlV = 22;
constexpr Key kCtrlZ = 26;
constexpr Key kEsc = 27;
constexpr Key kCtrlBackslash = 28;
constexpr Key kCtrlRightBracket = 29;
constexpr Key kCtrlCaret = 30;
constexpr Key kCtrlUnderscore = 31;
constexpr Key kDeleteCharacter = 127;  // a character key, as Ctrl-Backspace gives it on DOS
// The keys of the printable codes, 127 included.
constexpr Key kFirstCharacter = 32;
constexpr Key kLastCharacter = 255;

constexpr int kFunctionKeyCount = 12;

enum : Key {
  kUp = 256,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kInsert,
  kDelete,
  kPageUp,
  kPageDown,
  kCtrlLeft,
  kCtrlRight,
  kCtrlHome,
  kCtrlEnd,
  kCtrlPageUp,
  kCtrlPageDown,
  kShiftTab,
  // F1 is kF1, F12 is kF1 + 11; likewise for the Shift, Ctrl and Alt forms.
  kF1,
  kShiftF1 = kF1 + kFunctionKeyCount,
  kCtrlF1 = kShiftF1 + kFunctionKeyCount,
  kAltF1 = kCtrlF1 + kFunctionKeyCount,
  // Alt with a letter, digit, "-" or "=": kAltBase plus the character, letters in lower case.
  kAltBase = kAltF1 + kFunctionKeyCount,
  kAltEnd = kAltBase + 128,
};

constexpr Key functionKey(Key first, int number) { return first + number - 1; }
constexpr Key altKey(unsigned char character) { return kAltBase + character; }

constexpr bool isFunctionKey(Key key, Key first) {
  return key >= first && key < first + kFunctionKeyCount;
}
constexpr bool isAltCharacterKey(Key key) { return key >= kAltBase && key < kAltEnd; }

}  // namespace keys
}  // namespace bandjobs
