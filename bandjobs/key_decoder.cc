// The sequences understood (CSI is ESC [, SS3 is ESC O; m is xterm's modifier parameter,
// 1 plus 1 for Shift, 2 for Alt, 4 for Ctrl, 8 for Meta, which counts as Alt):
//   CSI A B C D, SS3 A B C D, CSI 1;m A-D    Up, Down, Right, Left
//   CSI H F, SS3 H F, CSI 1;m H F            Home, End
//   CSI n ~ and CSI n;m ~                    1 7 Home, 2 Ins, 3 Del, 4 8 End, 5 PgUp, 6 PgDn,
//                                            11-15 F1-F5, 17-21 F6-F10, 23 24 F11 F12
//   CSI 25 26 28 29 31-34 ~                  Shift-F3 to Shift-F10 (Linux console, rxvt)
//   SS3 P Q R S, CSI 1;m P-S, SS3 m P-S      F1-F4
//   CSI [ A-E                                F1-F5 (Linux console)
//   CSI n ^, CSI n $, CSI n @                rxvt's Ctrl, Shift and Ctrl-Shift forms of CSI n ~
//   CSI a-d, SS3 a-d                         rxvt's Shift-arrows and Ctrl-arrows
//   CSI Z                                    Shift-Tab
//   ESC letter, digit, "-" or "="            Alt with that key
// Shift with a cursor key is the key itself; Alt over Ctrl over Shift, as on a PC keyboard.
#include "bandjobs/key_decoder.h"

#include <cstddef>
#include <iterator>
#include <vector>

namespace bandjobs {
namespace {

constexpr unsigned char kEscapeByte = 27;
constexpr unsigned char kCarriageReturn = 13;
constexpr unsigned char kLineFeed = 10;
constexpr unsigned char kTerminalBackspace = 127;
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kFirstFinalByte = 0x40;
constexpr unsigned char kLastFinalByte = 0x7E;
// An intermediate byte by the standard, but rxvt ends Shift keys with it: taken as final, so
// that the sequence cannot swallow the key typed after it.
constexpr unsigned char kRxvtShiftFinal = '$';
// Longer than the parameters of any known sequence: a longer one is unknown whatever follows,
// so its further bytes need not be kept (endless input then costs no memory).
constexpr std::size_t kMaxParameterBytes = 16;

// The modifier parameter of xterm's sequences is 1 plus these bits.
constexpr int kShiftBit = 1;
constexpr int kAltBit = 2;
constexpr int kCtrlBit = 4;
constexpr int kMetaBit = 8;
// Larger parameters name no key; stop accumulating before they overflow.
constexpr int kParameterLimit = 1000;

struct Modifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

Modifiers modifiersFromParameter(int parameter) {
  const int bits = parameter > 1 ? parameter - 1 : 0;
  return {(bits & kShiftBit) != 0, (bits & (kAltBit | kMetaBit)) != 0, (bits & kCtrlBit) != 0};
}

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
unsigned char toLower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }
// A byte that no key sequence holds: control codes, DEL and the bytes above 127.
bool breaksSequence(unsigned char c) { return c < kFirstPrintable || c >= kTerminalBackspace; }

// The keys that Alt can combine with into a key of its own.
bool formsAltKey(unsigned char c) { return isLetter(c) || isDigit(c) || c == '-' || c == '='; }

// The numbers of a parameter string such as "1;5"; empty fields are 0. Nothing for a string
// with other bytes (private markers, intermediates), which no key sequence uses.
std::optional<std::vector<int>> parseParameters(const std::string& parameters) {
  std::vector<int> numbers(1, 0);
  for (unsigned char c : parameters) {
    if (c == ';') {
      numbers.push_back(0);
    } else if (isDigit(c)) {
      if (numbers.back() < kParameterLimit) numbers.back() = numbers.back() * 10 + (c - '0');
    } else {
      return std::nullopt;
    }
  }
  return numbers;
}

// A cursor-pad key with Shift is the key itself; with Ctrl some have a key of their own; with
// Alt none of them means anything to the entry.
std::optional<Key> cursorKey(Key plain, Modifiers modifiers) {
  if (modifiers.alt) return std::nullopt;
  if (!modifiers.ctrl) return plain;
  switch (plain) {
    case keys::kLeft: return keys::kCtrlLeft;
    case keys::kRight: return keys::kCtrlRight;
    case keys::kHome: return keys::kCtrlHome;
    case keys::kEnd: return keys::kCtrlEnd;
    case keys::kPageUp: return keys::kCtrlPageUp;
    case keys::kPageDown: return keys::kCtrlPageDown;
    default: return std::nullopt;
  }
}

// As the PC keyboard ranks them: Alt over Ctrl over Shift.
Key functionKey(int number, Modifiers modifiers) {
  if (modifiers.alt) return keys::functionKey(keys::kAltF1, number);
  if (modifiers.ctrl) return keys::functionKey(keys::kCtrlF1, number);
  if (modifiers.shift) return keys::functionKey(keys::kShiftF1, number);
  return keys::functionKey(keys::kF1, number);
}

// The final byte of "CSI A" and "SS3 A" style sequences.
std::optional<Key> letterKey(unsigned char finalByte, Modifiers modifiers) {
  switch (finalByte) {
    case 'A': return cursorKey(keys::kUp, modifiers);
    case 'B': return cursorKey(keys::kDown, modifiers);
    case 'C': return cursorKey(keys::kRight, modifiers);
    case 'D': return cursorKey(keys::kLeft, modifiers);
    case 'H': return cursorKey(keys::kHome, modifiers);
    case 'F': return cursorKey(keys::kEnd, modifiers);
    case 'P': case 'Q': case 'R': case 'S': return functionKey(finalByte - 'P' + 1, modifiers);
    default: return std::nullopt;
  }
}

// "CSI n ~" sequences, as xterm, the Linux console and rxvt number them.
std::optional<Key> tildeKey(int number, Modifiers modifiers) {
  switch (number) {
    case 1: case 7: return cursorKey(keys::kHome, modifiers);
    case 2: return cursorKey(keys::kInsert, modifiers);
    case 3: return cursorKey(keys::kDelete, modifiers);
    case 4: case 8: return cursorKey(keys::kEnd, modifiers);
    case 5: return cursorKey(keys::kPageUp, modifiers);
    case 6: return cursorKey(keys::kPageDown, modifiers);
    case 11: case 12: case 13: case 14: case 15: return functionKey(number - 10, modifiers);
    case 17: case 18: case 19: case 20: case 21: return functionKey(number - 11, modifiers);
    case 23: case 24: return functionKey(number - 12, modifiers);
    default: return std::nullopt;
  }
}

// The Linux console and rxvt send Shift-F3 to Shift-F10 as the numbers of F13 to F20.
std::optional<Key> shiftedFunctionKey(int number) {
  constexpr int kNumbers[] = {25, 26, 28, 29, 31, 32, 33, 34};
  constexpr int kFirstShifted = 3;
  for (int i = 0; i < static_cast<int>(std::size(kNumbers)); ++i) {
    if (kNumbers[i] == number) return functionKey(kFirstShifted + i, Modifiers{.shift = true});
  }
  return std::nullopt;
}

// rxvt ends its "CSI n" keys in "^" for Ctrl, "$" for Shift and "@" for both.
std::optional<Modifiers> rxvtModifiers(unsigned char finalByte) {
  switch (finalByte) {
    case '~': return Modifiers{};
    case '^': return Modifiers{.ctrl = true};
    case '$': return Modifiers{.shift = true};
    case '@': return Modifiers{.shift = true, .ctrl = true};
    default: return std::nullopt;
  }
}

// rxvt's Shift-arrows: CSI a to d.
std::optional<Key> rxvtShiftArrow(unsigned char finalByte) {
  constexpr Key kArrows[] = {keys::kUp, keys::kDown, keys::kRight, keys::kLeft};
  if (finalByte < 'a' || finalByte > 'd') return std::nullopt;
  return kArrows[finalByte - 'a'];
}

// rxvt's Ctrl-arrows, SS3 a to d; Ctrl-Up and Ctrl-Down mean nothing to the entry.
std::optional<Key> rxvtCtrlArrow(unsigned char finalByte) {
  if (finalByte == 'c') return keys::kCtrlRight;
  if (finalByte == 'd') return keys::kCtrlLeft;
  return std::nullopt;
}

}  // namespace

KeyDecoder::KeyDecoder(KeyOrigin origin) : origin_(origin) {}

void KeyDecoder::feed(unsigned char byte) {
  if (origin_ == KeyOrigin::RedirectedInput) {
    feedRedirected(byte);
    return;
  }
  switch (state_) {
    case State::Ground: feedGround(byte); break;
    case State::AfterEscape: feedAfterEscape(byte); break;
    case State::ControlSequence:
    case State::ShiftSequence: feedSequence(byte); break;
    case State::LinuxFunctionKey: feedLinuxFunctionKey(byte); break;
  }
}

void KeyDecoder::timeOut() {
  if (state_ == State::AfterEscape) emit(keys::kEsc);
  if (state_ == State::ShiftSequence && parameters_.empty()) emit(keys::altKey('o'));
  state_ = State::Ground;
}

std::optional<Key> KeyDecoder::takeKey() {
  if (decoded_.empty()) return std::nullopt;
  const Key key = decoded_.front();
  decoded_.pop_front();
  return key;
}

bool KeyDecoder::inSequence() const { return state_ != State::Ground; }

void KeyDecoder::reset() {
  state_ = State::Ground;
  decoded_.clear();
}

void KeyDecoder::emit(std::optional<Key> key) {
  if (key) decoded_.push_back(*key);
}

// A text file ends its lines in LF, a DOS one in CR LF: both end the line once.
void KeyDecoder::feedRedirected(unsigned char byte) {
  const bool lineFeedOfCrLf = byte == kLineFeed && afterCarriageReturn_;
  afterCarriageReturn_ = byte == kCarriageReturn;
  if (byte == kLineFeed) {
    emit(lineFeedOfCrLf ? keys::kCtrlJ : keys::kEnter);
    return;
  }
  emit(byte);
}

void KeyDecoder::feedGround(unsigned char byte) {
  if (byte == kEscapeByte) {
    state_ = State::AfterEscape;
  } else if (byte == kTerminalBackspace) {
    emit(keys::kBackspace);
  } else {
    emit(byte);
  }
}

void KeyDecoder::feedAfterEscape(unsigned char byte) {
  state_ = State::Ground;
  parameters_.clear();
  if (byte == '[') {
    state_ = State::ControlSequence;
  } else if (byte == 'O') {
    state_ = State::ShiftSequence;
  } else if (formsAltKey(byte)) {
    emit(keys::altKey(toLower(byte)));
  } else if (byte < kFirstPrintable) {
    // The ESC stood alone: a key typed right after Esc, Esc again included.
    emit(keys::kEsc);
    feedGround(byte);
  }
  // Any other byte after ESC is an Alt combination without a key of its own.
}

void KeyDecoder::feedSequence(unsigned char byte) {
  if (breaksSequence(byte)) {
    // Not part of any sequence: the sequence is broken off, and the byte is a key again.
    state_ = State::Ground;
    feedGround(byte);
  } else if ((byte >= kFirstFinalByte && byte <= kLastFinalByte) || byte == kRxvtShiftFinal) {
    if (state_ == State::ControlSequence && byte == '[' && parameters_.empty()) {
      state_ = State::LinuxFunctionKey;
      return;
    }
    finishSequence(byte);
    state_ = State::Ground;
  } else if (parameters_.size() < kMaxParameterBytes) {
    parameters_.push_back(static_cast<char>(byte));
  }
}

// The Linux console's F1 to F5: CSI [ A to CSI [ E.
void KeyDecoder::feedLinuxFunctionKey(unsigned char byte) {
  state_ = State::Ground;
  if (byte >= 'A' && byte <= 'E') {
    emit(functionKey(byte - 'A' + 1, Modifiers{}));
  } else if (breaksSequence(byte)) {
    feedGround(byte);
  }
}

void KeyDecoder::finishSequence(unsigned char finalByte) {
  const auto numbers = parseParameters(parameters_);
  if (!numbers) return;
  const int last = numbers->back();
  if (state_ == State::ShiftSequence) {
    // SS3 carries at most a modifier.
    if (numbers->size() > 1) return;
    emit(finalByte >= 'a' ? rxvtCtrlArrow(finalByte)
                          : letterKey(finalByte, modifiersFromParameter(last)));
    return;
  }
  const Modifiers modifiers = numbers->size() > 1 ? modifiersFromParameter((*numbers)[1])
                                                  : Modifiers{};
  if (numbers->size() > 2) return;
  if (const auto suffix = rxvtModifiers(finalByte)) {
    const int number = numbers->front();
    const auto shifted = finalByte == '~' && numbers->size() == 1 ? shiftedFunctionKey(number)
                                                                  : std::nullopt;
    const Modifiers combined{modifiers.shift || suffix->shift, modifiers.alt,
                             modifiers.ctrl || suffix->ctrl};
    emit(shifted ? shifted : tildeKey(number, combined));
  } else if (finalByte >= 'a') {
    emit(rxvtShiftArrow(finalByte));
  } else if (finalByte == 'Z') {
    emit(keys::kShiftTab);
  } else if (numbers->front() <= 1) {
    emit(letterKey(finalByte, modifiers));
  }
}

}  // namespace bandjobs
