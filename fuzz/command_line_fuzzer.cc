// The start of a run under any arguments and any GLUE and SCENE values: the command tail and
// the settings are well formed, and the usage screen or the title lines leave the screen model
// in order, on a console or a redirected standard output.
//
// Input: a flags byte (bit 0: standard output redirected), then the arguments, GLUE and SCENE
// separated by NUL bytes, the arguments among themselves by 0x01.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bandjobs/command_line.h"
#include "bandjobs/job_settings.h"
#include "bandjobs/screen.h"
#include "tests/support/recording_console_output.h"

namespace {

using namespace bandjobs;

constexpr char kFieldSeparator = '\0';
constexpr char kArgumentSeparator = '\x01';

void require(bool condition) {
  if (!condition) std::abort();
}

std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  for (;;) {
    const size_t end = text.find(separator);
    pieces.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) return pieces;
    text.remove_prefix(end + 1);
  }
}

bool isDirectory(const std::string& directory) {
  return directory.empty() || directory.back() == '\\';
}

void checkSettings(const JobSettings& settings) {
  require(!settings.sceneName.empty());
  require(settings.sceneName.find(' ') == std::string::npos);
  require(settings.sceneName.find('.') != std::string::npos);
  require(settings.sceneName.compare(0, settings.sceneBaseName.size(), settings.sceneBaseName) ==
          0);
  require(settings.sceneBaseName.find('.') == std::string::npos);
  require(isDirectory(settings.glueDir) && isDirectory(settings.sceneDir));
}

void checkScreen(const Console& console) {
  require(console.cursorRow() >= 1 && console.cursorRow() <= kScreenRows);
  require(console.cursorColumn() >= 1 && console.cursorColumn() <= kPendingWrapColumn);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool outputRedirected = (data[0] & 1) != 0;
  std::vector<std::string> fields =
      split(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), kFieldSeparator);
  fields.resize(3);

  std::vector<std::string> arguments = split(fields[0], kArgumentSeparator);
  arguments.insert(arguments.begin(), "bandjobs");
  std::vector<const char*> argv;
  argv.reserve(arguments.size());
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  const std::string tail = commandTail(static_cast<int>(argv.size()), argv.data());
  require(tail.find('\r') == std::string::npos);
  require(tail.empty() || tail.front() != ' ');
  for (const char c : tail) require(c < 'a' || c > 'z');

  testing::RecordingConsoleOutput output;
  Console console(output, outputRedirected);
  console.clearScreen();
  const auto environment = [&fields](const char* name) {
    return std::string(name) == "GLUE" ? fields[1] : std::string(name) == "SCENE" ? fields[2] : "";
  };
  const std::optional<JobSettings> settings = readCommandLine(console, tail, environment);
  if (settings) checkSettings(*settings);
  checkScreen(console);
  return 0;
}
