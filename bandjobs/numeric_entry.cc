#include "bandjobs/numeric_entry.h"

#include <string_view>

#include "bandjobs/call_site.h"
#include "bandjobs/line_editor.h"
#include "bandjobs/number_conversion.h"
#include "bandjobs/run_end.h"

namespace bandjobs {
namespace {

constexpr std::string_view kPrompt = "? ";
constexpr std::string_view kLineEnd = "\r";
constexpr unsigned char kLineEndCode = '\r';

// Each report starts with a line end of its own, so one row stays between the typed line and
// the message.
std::string_view refusalReport(Refusal refusal) {
  switch (refusal) {
    case Refusal::Overflow: return "\rOverflow\rRedo from start\r";
    case Refusal::TypeMismatch: return "\rType mismatch\rRedo from start\r";
    default: return "\rRedo from start\r";
  }
}

// The line end after Enter goes where the echo went. A line typed on the keyboard is echoed on
// the screen even when standard output is redirected; the line end then goes to both. A line
// read from a redirected input is echoed only on the screen, and not at all when standard
// output is redirected too.
void endTypedLine(Console& console, bool typedOnConsole) {
  if (typedOnConsole || !console.outputRedirected()) console.writeStandardText(kLineEnd);
  if (typedOnConsole && console.outputRedirected()) console.putChar(kLineEndCode);
}

}  // namespace

BANDJOBS_OPERATION int16_t readInteger(Console& console, KeySource& keys) {
  const void* callSite = BANDJOBS_CALL_SITE();
  // With both standard streams redirected there is nobody to see the echo.
  const bool echo = keys.fromConsole() || !console.outputRedirected();
  for (;;) {
    console.writeStandardText(kPrompt);
    LineEditor editor(console, keys, echo);
    switch (editor.readLine()) {
      case LineEnd::EndOfInput:
        failRun(RunError{RunErrorCode::InputPastEndOfFile}, callSite);
      case LineEnd::Break:
        keys.discardWaitingKeys();
        endOnBreak();
      case LineEnd::Accepted:
        break;
    }
    endTypedLine(console, keys.fromConsole());
    const Conversion conversion = convertEntryLine(editor.line().text);
    if (conversion.refusal == Refusal::None) return conversion.value;
    console.writeStandardText(refusalReport(conversion.refusal));
  }
}

}  // namespace bandjobs
