// The run of BANDJOBS: start, dialog, batch files, end, on the real terminal and file system.
#include "bandjobs/job_run.h"

#include <chrono>
#include <thread>

#include "bandjobs/command_line.h"
#include "bandjobs/dimension_dialog.h"
#include "bandjobs/glue_batch_file.h"
#include "bandjobs/invocation.h"
#include "bandjobs/part_batch_files.h"
#include "bandjobs/run_end.h"
#include "bandjobs/screen.h"
#include "bandjobs/terminal.h"
#include "bandjobs/terminal_display.h"
#include "bandjobs/text_output.h"
#include "common/standard_streams.h"

namespace bandjobs {
namespace {

constexpr auto kPauseBeforeKeyWait = std::chrono::milliseconds(200);

void waitForKeyPress() {
  std::this_thread::sleep_for(kPauseBeforeKeyWait);
  terminal::discardWaitingInput();
  terminal::readInputByte(-1);
  // The rest of a key's escape sequence is not left for the command interpreter.
  terminal::discardWaitingInput();
}

// The console's part of every end: the report written as console output, the key-label line
// off and the terminal left as the run found it, the cursor shown where it stands.
void registerConsoleEnds(Console& console, TerminalDisplay& display) {
  setReportChannel(ReportChannel{
      .writeStandardOutput = [&console](std::string_view bytes) { console.writeConsoleOutput(bytes); },
      .waitForKeyPress = waitForKeyPress,
  });
  registerEndAction(EndAction::Console, [&console, &display] {
    if (console.keyLabelLineOn()) console.setKeyLabelLine(false);
    display.finish(console);
    terminal::restoreTerminal();
  });
}

// Before the terminal is taken over, so that the line is all the run writes; a line that does
// not arrive ends the run as a failure.
[[noreturn]] void showVersion() {
  TerminalDisplay(false).writeStandardOutput(versionLine());
  endProgram();
}

}  // namespace

void runJob(const ProgramArguments& arguments) {
  // No file that the run opens later may take a closed stream's place and get the screen's text.
  bandfarm::reserveClosedStandardStreams();
  const Request request = requestOf(arguments.count(), arguments.values());
  if (request == Request::Version) showVersion();
  const StandardStreams streams = terminal::probeStandardStreams();
  setStandardStreams(streams);
  terminal::startTerminal(streams, TerminalDisplay::restoreBytes());
  TerminalDisplay display(terminal::hasDisplay(), terminal::displaySize());
  Console console(display, !streams.outputIsConsole);
  terminal::setRedrawAction(
      [&console, &display] { display.redrawWhole(console, terminal::displaySize()); });
  registerEndAction(EndAction::File, closeOutput);
  registerConsoleEnds(console, display);

  console.clearScreen();
  // "--help" shows what an empty command line shows: the usage screen.
  const std::string tail =
      request == Request::Usage ? std::string() : commandTail(arguments.count(), arguments.values());
  std::optional<JobSettings> settings = readCommandLine(console, tail, environmentValue);
  if (!settings) endProgram();
  refuseLineBreakingSettings(*settings);
  askDimensions(console, *settings);
  writePartBatchFiles(*settings, console);
  writeGlueBatchFile(*settings, console);
  endProgram();
}

}  // namespace bandjobs
