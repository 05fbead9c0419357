/*
 * Turns terminal output back into drawing commands in one pass over the bytes. readDisplayCommands
 * keeps a single index: text gathers glyph by glyph in a Glyphs command, a bell stands alone, and
 * ESC [ first has its end found by controlSequenceAt and then its meaning by knownCommand. A
 * complete sequence without a known meaning adds no command but is still stepped over. Nothing is
 * kept between calls, so a sequence split over two calls is not joined.
 */
#include "bandjobs/display_commands.h"

#include <optional>

namespace bandjobs {
namespace {

constexpr char kEscape = '\x1b';
constexpr char kBell = '\a';
constexpr char16_t kReplacement = u'\uFFFD';
// Digits, ";", "?" and the blank lie below this range, so the first byte inside it ends the
// parameters.
constexpr unsigned char kFirstFinalByte = 0x40;
constexpr unsigned char kLastFinalByte = 0x7E;

using Kind = DisplayCommand::Kind;

DisplayCommand commandOf(Kind kind) {
  DisplayCommand command;
  command.kind = kind;
  return command;
}

// The parameters and final byte of one ESC [ sequence, and where it ends.
struct ControlSequence {
  // A view into the caller's bytes, valid no longer than they are.
  std::string_view parameters;  // with the intermediate bytes (the SP of "4 q")
  char finalByte = 0;
  std::size_t end = 0;
};

// Nothing for a sequence cut off by the end of the bytes.
std::optional<ControlSequence> controlSequenceAt(std::string_view bytes, std::size_t start) {
  // The search starts behind ESC and "[". For ESC [ 5;10H at 0, "H" is found at 6, the parameters
  // are "5;10" and end is 7.
  for (std::size_t i = start + 2; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte >= kFirstFinalByte && byte <= kLastFinalByte) {
      return ControlSequence{bytes.substr(start + 2, i - start - 2), static_cast<char>(byte), i + 1};
    }
  }
  return std::nullopt;
}

std::optional<int> number(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  int value = 0;
  for (const char digit : digits) {
    // The limit is tested before the multiplication, so value never passes 99999 and cannot
    // overflow.
    if (digit < '0' || digit > '9' || value > 9999) return std::nullopt;
    value = value * 10 + (digit - '0');
  }
  return value;
}

std::optional<DisplayCommand> moveTo(std::string_view parameters) {
  DisplayCommand command = commandOf(Kind::MoveTo);
  // ESC [ H alone goes to the top left corner: row and column keep their default of 1.
  if (parameters.empty()) return command;
  const std::size_t semicolon = parameters.find(';');
  if (semicolon == std::string_view::npos) return std::nullopt;
  const auto row = number(parameters.substr(0, semicolon));
  const auto column = number(parameters.substr(semicolon + 1));
  if (!row || !column) return std::nullopt;
  command.row = *row;
  command.column = *column;
  return command;
}

std::optional<DisplayCommand> modeChange(std::string_view parameters, bool set) {
  if (parameters == "?25") return commandOf(set ? Kind::ShowCursor : Kind::HideCursor);
  if (parameters != "?7") return std::nullopt;
  DisplayCommand command = commandOf(Kind::AutoWrap);
  command.on = set;
  return command;
}

std::optional<DisplayCommand> knownCommand(const ControlSequence& sequence) {
  switch (sequence.finalByte) {
    case 'H': return moveTo(sequence.parameters);
    case 'J':
      if (sequence.parameters == "2") return commandOf(Kind::EraseDisplay);
      return std::nullopt;
    case 'h': return modeChange(sequence.parameters, true);
    case 'l': return modeChange(sequence.parameters, false);
    case 'q': {
      const std::string_view parameters = sequence.parameters;
      // "4 q" arrives here as "4 " and gives shape 4; the blank is required, and a number must
      // stand before it.
      if (parameters.size() < 2 || parameters.back() != ' ') return std::nullopt;
      const auto shape = number(parameters.substr(0, parameters.size() - 1));
      if (!shape) return std::nullopt;
      DisplayCommand command = commandOf(Kind::CursorShape);
      command.shape = *shape;
      return command;
    }
    default: return std::nullopt;
  }
}

// One UTF-8 character from bytes[i]; a malformed one is one replacement glyph per byte.
char16_t glyphAt(std::string_view bytes, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(bytes[i++]);
  if (lead < 0x80) return lead;
  // The lead byte tells how many bytes follow; -1 marks a stray continuation byte. Four-byte
  // characters are refused because the result is a single char16_t.
  const int continuation = lead >= 0xE0 ? (lead >= 0xF0 ? 3 : 2) : (lead >= 0xC0 ? 1 : -1);
  if (continuation < 0 || continuation == 3 || i + continuation > bytes.size()) return kReplacement;
  char32_t codePoint = lead & (continuation == 1 ? 0x1F : 0x0F);
  // i already stands behind the lead byte and moves on only after every byte has passed, so a
  // refusal consumes the lead alone. E2 95 90 builds 0x2, 0x95, then 0x2550.
  for (int k = 0; k < continuation; ++k) {
    const auto byte = static_cast<unsigned char>(bytes[i + k]);
    if ((byte & 0xC0) != 0x80) return kReplacement;
    codePoint = (codePoint << 6) | (byte & 0x3F);
  }
  i += continuation;
  return static_cast<char16_t>(codePoint);
}

void appendGlyph(std::vector<DisplayCommand>& commands, char16_t glyph) {
  // Neighbouring glyphs share one command; any other command in between starts a new run.
  if (commands.empty() || commands.back().kind != Kind::Glyphs) {
    commands.push_back(commandOf(Kind::Glyphs));
  }
  commands.back().glyphs += glyph;
}

}  // namespace

std::vector<DisplayCommand> readDisplayCommands(std::string_view bytes) {
  std::vector<DisplayCommand> commands;
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (bytes[i] == kEscape && (i + 1 == bytes.size() || bytes[i + 1] != '[')) {
      ++i;  // an escape that starts no control sequence is dropped alone
    } else if (bytes[i] == kEscape) {
      const auto sequence = controlSequenceAt(bytes, i);
      if (!sequence) break;  // cut off: its parameters would otherwise be drawn as glyphs
      if (const auto known = knownCommand(*sequence)) commands.push_back(*known);
      i = sequence->end;
    } else if (bytes[i] == kBell) {
      commands.push_back(commandOf(Kind::Bell));
      ++i;
    } else {
      // Control bytes other than ESC and the bell also become glyphs here. glyphAt consumes at
      // least one byte, which keeps the loop moving.
      appendGlyph(commands, glyphAt(bytes, i));
    }
  }
  return commands;
}

}  // namespace bandjobs
