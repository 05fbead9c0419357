/*
 * Sorts one line of a batch file into a kind, with the words that carrying it out needs.
 * readBatchLine strips the blanks and the quiet mark, then tries one command after another; echo
 * and if lines go on to readEcho and readCondition, because what follows the command decides their
 * kind. A line that fits nothing comes back as unknown, and the caller decides what that means.
 * Names are compared without regard to ASCII case throughout.
 */
#include "bandrun/batch_lines.h"

#include <algorithm>
#include <array>

#include "common/dos_names.h"

namespace bandrun {
namespace {

constexpr std::string_view kBlanks = " \t";
constexpr char kRedirection = '>';
constexpr char kLabelMark = ':';
constexpr char kQuietMark = '@';  // "@command": DOS runs it without echoing it

constexpr std::array<std::string_view, 2> kDosRendererNames = {"povray", "povray.exe"};
constexpr std::array<std::string_view, 2> kBandrenderNames = {"bandrender", "bandrender.exe"};
constexpr std::array<std::string_view, 2> kBandcatNames = {"bandcat", "bandcat.exe"};
constexpr std::string_view kHookStem = "process";

// Lowers A to Z only, whatever the locale; bytes above 127 stay as they are.
char lowerAscii(char character) {
  return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a')
                                              : character;
}

// The result is a view into `text`; a text of blanks alone gives an empty one.
std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

// What follows the first word, with the blank that ends the word.
std::string_view afterFirstWord(std::string_view line) {
  const std::size_t end = line.find_first_of(kBlanks);
  // Just one blank is dropped, so further blanks stay part of an echo's text.
  return end == std::string_view::npos ? std::string_view{} : line.substr(end + 1);
}

template <std::size_t N>
bool isOneOf(std::string_view word, const std::array<std::string_view, N>& names) {
  return std::any_of(names.begin(), names.end(),
                     [word](std::string_view name) { return sameDosName(word, name); });
}

// The name without its directory, as DOS reads either separator.
std::string_view ownName(std::string_view name) {
  const std::size_t separator = name.find_last_of(bandfarm::kDirectorySeparators);
  return separator == std::string_view::npos ? name : name.substr(separator + 1);
}

// Cut at the first dot: process.bat gives process.
std::string_view stem(std::string_view name) { return name.substr(0, name.find('.')); }

// For every kind but render, which needs its renderer set and is built in readBatchLine.
BatchLine line(LineKind kind, std::vector<std::string> words = {}) {
  return BatchLine{kind, std::move(words), Renderer::none};
}

// "echo TEXT", "echo off", "echo TEXT > NAME"; DOS writes TEXT up to the ">", its blank included.
BatchLine readEcho(std::string_view text) {
  const std::string_view word = trimmed(text);
  // The word must stand alone: "echo off > NAME" is still a flag line.
  if (sameDosName(word, "off") || sameDosName(word, "on")) return line(LineKind::nothing);
  const std::size_t redirection = text.find(kRedirection);
  if (redirection == std::string_view::npos) return line(LineKind::message, {std::string(text)});
  const std::string_view target = trimmed(text.substr(redirection + 1));
  // A second ">" lands in the target, so "echo x >> NAME" is unknown, as is a target of two words.
  if (target.empty() || target.find_first_of(kBlanks) != std::string_view::npos ||
      target.find(kRedirection) != std::string_view::npos) {
    return line(LineKind::unknown);
  }
  // "Done. > TGA1DONE.FLG" gives the name TGA1DONE.FLG and the text "Done. " with its blank.
  return line(LineKind::flag, {std::string(target), std::string(text.substr(0, redirection))});
}

// "CD DIR", "cd..", "cd\": DOS needs no blank before a directory that begins with "." or "\".
bool isChangeDirectory(std::string_view line, std::string_view& directory) {
  constexpr std::string_view kCommand = "cd";
  if (line.size() < kCommand.size() || !sameDosName(line.substr(0, kCommand.size()), kCommand)) {
    return false;
  }
  const std::string_view rest = line.substr(kCommand.size());
  // Keeps longer words apart: "cdrom" is no change of directory, while "cd.." gives ".." and "cd"
  // alone gives an empty directory.
  if (!rest.empty() && kBlanks.find(rest.front()) == std::string_view::npos &&
      rest.front() != '.' && !bandfarm::isDirectorySeparator(rest.front())) {
    return false;
  }
  directory = trimmed(rest);
  return true;
}

std::vector<std::string> tail(const std::vector<std::string>& words, std::size_t from) {
  // The min keeps the start from passing the end; a `from` beyond the last word gives an empty
  // list.
  return {words.begin() + static_cast<std::ptrdiff_t>(std::min(from, words.size())), words.end()};
}

// "if not exist NAME goto LABEL", "if exist NAME bandcat ...", "if exist NAME call process.bat
// ...".
BatchLine readCondition(const std::vector<std::string>& words) {
  const bool negated = words.size() > 1 && sameDosName(words[1], "not");
  // Every later index counts from the word "exist". In "if not exist tga1done.flg goto wait" it is
  // word 2, the name word 3, the command word 4 and the label word 5: six words, exist + 4.
  const std::size_t exist = negated ? 2 : 1;
  if (words.size() < exist + 3 || !sameDosName(words[exist], "exist")) {
    return line(LineKind::unknown);
  }
  const std::string& name = words[exist + 1];
  const std::string& command = words[exist + 2];
  if (negated) {
    if (sameDosName(command, "goto") && words.size() == exist + 4) {
      return line(LineKind::waitForFlag, {name, words[exist + 3]});
    }
    return line(LineKind::unknown);
  }
  // Only the words after the command are handed on; the name that the line tests for is not among
  // them.
  if (isOneOf(command, kBandcatNames)) return line(LineKind::concatenate, tail(words, exist + 3));
  // The hook is known by its stem, so a directory or another extension makes no difference. Its
  // own name is left out of the arguments.
  if (sameDosName(command, "call") && words.size() > exist + 3 &&
      sameDosName(stem(ownName(words[exist + 3])), kHookStem)) {
    return line(LineKind::processHook, tail(words, exist + 4));
  }
  return line(LineKind::unknown);
}

// Named with or without its directory (c:\povray\povray), the DOS renderer is POV-Ray's DOS
// program, which runs here through bandrender.
Renderer rendererOf(std::string_view program) {
  const std::string_view name = ownName(program);
  if (isOneOf(name, kDosRendererNames)) return Renderer::dos;
  if (isOneOf(name, kBandrenderNames)) return Renderer::bandrender;
  return Renderer::none;
}

}  // namespace

bool sameDosName(std::string_view left, std::string_view right) {
  // The sizes must be compared first: std::equal reads as many characters of `right` as `left`
  // has.
  return left.size() == right.size() &&
         std::equal(left.begin(), left.end(), right.begin(),
                    [](char a, char b) { return lowerAscii(a) == lowerAscii(b); });
}

// The last "*" seen takes one more character of the name whenever the rest does not match.
bool matchesDosPattern(std::string_view pattern, std::string_view name) {
  constexpr std::size_t kNoStar = std::string_view::npos;
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = kNoStar;
  std::size_t starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      // The star takes no character at first; `starName` remembers where the rest of the pattern
      // began to match.
      star = p++;
      starName = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || lowerAscii(pattern[p]) == lowerAscii(name[n]))) {
      ++p;
      ++n;
    } else if (star != kNoStar) {
      // Back to just after the star, which now covers one character more. With "*.flg" and
      // "a.b.flg" the first dot fits but "b" does not, so the star grows until it covers "a.b".
      p = star + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up here, so whatever is left of the pattern, even a "?", means no match.
  return p == pattern.size();
}

std::vector<std::string> splitAtBlanks(std::string_view text) {
  std::vector<std::string> words;
  std::size_t position = text.find_first_not_of(kBlanks);
  while (position != std::string_view::npos) {
    const std::size_t end = text.find_first_of(kBlanks, position);
    words.emplace_back(text.substr(position, end - position));
    // After the last word `end` is npos, and a search from there finds nothing, which ends the
    // loop.
    position = text.find_first_not_of(kBlanks, end);
  }
  return words;
}

BatchLine readBatchLine(std::string_view text) {
  std::string_view command = trimmed(text);
  if (!command.empty() && command.front() == kQuietMark) command = trimmed(command.substr(1));
  if (command.empty() || command.front() == kLabelMark) return line(LineKind::nothing);
  std::string_view directory;
  // Tested before the line is split, because "cd.." is a single word.
  if (isChangeDirectory(command, directory)) {
    return line(LineKind::changeDirectory, {std::string(directory)});
  }
  std::vector<std::string> words = splitAtBlanks(command);
  // There is a first word, as an empty command has returned above. This refers into `words`, so it
  // must not be used once `words` is moved from.
  const std::string& verb = words.front();
  if (sameDosName(verb, "rem")) return line(LineKind::nothing);
  // Takes the line itself and not the split words, which have lost the blanks that belong to the
  // text.
  if (sameDosName(verb, "echo")) return readEcho(afterFirstWord(command));
  if (sameDosName(verb, "if")) return readCondition(words);
  if (sameDosName(verb, "call") && words.size() > 1) {
    return line(LineKind::callGlue, tail(words, 1));
  }
  // One pattern exactly; a del with a switch or a second pattern ends up unknown.
  if (sameDosName(verb, "del") && words.size() == 2) return line(LineKind::removeFiles, {words[1]});
  if (sameDosName(verb, "beep") && words.size() == 1) return line(LineKind::beep);
  if (sameDosName(verb, "exit")) return line(LineKind::exit);
  const Renderer renderer = rendererOf(verb);
  if (renderer != Renderer::none) return BatchLine{LineKind::render, std::move(words), renderer};
  return line(LineKind::unknown);
}

}  // namespace bandrun
