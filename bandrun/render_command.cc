/*
 * Builds the argument list that starts a part's render and reads facts back out of its render
 * line. The renderer kind and the way the program is written decide which bandrender runs, and the
 * remaining words pass through unchanged. The render line must hold at least the program's name,
 * as its first word is taken without a check.
 */
#include "bandrun/render_command.h"

#include <cctype>

#include "common/dos_names.h"

namespace bandrun {
namespace {

constexpr std::string_view kWindowsSuffix = ".exe";

bool namesDirectory(const std::string& program) {
  return program.find_first_of(bandfarm::kDirectorySeparators) != std::string::npos ||
         bandfarm::namesDrive(program);
}

// The host program of a bandrender that the line names with its directory; a Windows
// bandrender.exe stands for the Linux one beside it.
std::string chosenBandrender(const std::string& dosName, Host& host) {
  const std::optional<std::string> mapped = host.hostPathOfDosName(dosName);
  if (!mapped) return dosName;
  // The length test keeps the subtraction below from going under zero for a name no longer than
  // the suffix.
  if (host.isExecutableFile(*mapped) || mapped->size() <= kWindowsSuffix.size()) return *mapped;
  std::string withoutSuffix = mapped->substr(0, mapped->size() - kWindowsSuffix.size());
  if (sameDosName(mapped->substr(withoutSuffix.size()), kWindowsSuffix) &&
      host.isExecutableFile(withoutSuffix)) {
    return withoutSuffix;
  }
  return *mapped;
}

}  // namespace

std::vector<std::string> renderArguments(const PartSteps& steps, Host& host) {
  const std::string& program = steps.render.front();
  std::vector<std::string> arguments;
  if (steps.renderer == Renderer::dos) {
    arguments = {companionProgram(host, kBandrenderProgram), kRendererProgram};
  } else if (namesDirectory(program)) {
    arguments = {chosenBandrender(program, host)};
  } else {
    arguments = {companionProgram(host, kBandrenderProgram)};
  }
  arguments.insert(arguments.end(), steps.render.begin() + 1, steps.render.end());
  return arguments;
}

std::optional<std::string> renderSwitch(const PartSteps& steps, char letter) {
  for (std::size_t word = 1; word < steps.render.size(); ++word) {
    const std::string& text = steps.render[word];
    // The letter must be given in lower case, and the first match wins. For 'o', "+Oband1.tga"
    // gives "band1.tga"; a bare "-o" is passed over, even if the name follows as the next word.
    if (text.size() > 2 && (text[0] == '-' || text[0] == '+') &&
        std::tolower(static_cast<unsigned char>(text[1])) == letter) {
      return text.substr(2);
    }
  }
  return std::nullopt;
}

std::string renderProgramName(const PartSteps& steps) {
  if (steps.renderer == Renderer::dos) {
    return std::string(kBandrenderProgram) + " " + kRendererProgram;
  }
  return steps.render.front();
}

}  // namespace bandrun
