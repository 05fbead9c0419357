#include "bandrun/render_command.h"

#include <cctype>

#include "common/dos_names.h"

namespace bandrun {
namespace {

bool namesDirectory(const std::string& program) {
  return program.find_first_of(bandfarm::kDirectorySeparators) != std::string::npos;
}

}  // namespace

std::vector<std::string> renderArguments(const PartSteps& steps, const std::string& bandrender) {
  std::vector<std::string> arguments;
  if (steps.renderer == Renderer::dos) {
    arguments = {bandrender, kRendererProgram};
  } else {
    // A bandrender named with its directory is the one the user chose.
    arguments = {namesDirectory(steps.render.front()) ? steps.render.front() : bandrender};
  }
  arguments.insert(arguments.end(), steps.render.begin() + 1, steps.render.end());
  return arguments;
}

std::optional<std::string> renderSwitch(const PartSteps& steps, char letter) {
  for (std::size_t word = 1; word < steps.render.size(); ++word) {
    const std::string& text = steps.render[word];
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
