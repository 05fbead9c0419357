// The escape sequences sent to the terminal (VT100/xterm), and nothing else:
//
// ESC [ ? 7 l        auto-wrap off: a glyph in the last column never wraps or scrolls.
// ESC [ ? 7 h        auto-wrap on again, at the end of the run.
// ESC [ ? 25 l       hide the cursor (also while a frame is drawn).
// ESC [ ? 25 h       show the cursor.
// ESC [ 4 SP q       cursor shape underline.
// ESC [ 2 SP q       cursor shape block, for the lower-half block.
// ESC [ 0 SP q       the terminal's own cursor shape, at the end of the run.
// ESC [ H            cursor to row 1, column 1 (before the first erase).
// ESC [ 2 J          erase the whole terminal, before the first frame.
// ESC [ row ; col H  cursor to a row and column, counted from 1.
// BEL                the bell.
//
// No alternate screen: what the run showed stays after it. Cells are drawn as their code page
// 437 glyphs in UTF-8, so no byte of a text reaches the terminal as itself. A terminal smaller
// than the screen gets, after the erase, one line that says so, with auto-wrap on so that a
// narrow one shows it whole; the screen comes back whole once the window fits.
#include "bandjobs/terminal_display.h"

#include <algorithm>

#include "bandjobs/call_site.h"
#include "bandjobs/cp437.h"
#include "bandjobs/run_end.h"
#include "bandjobs/terminal.h"

namespace bandjobs {

namespace {

constexpr std::string_view kAutoWrapOff = "\x1b[?7l";
constexpr std::string_view kAutoWrapOn = "\x1b[?7h";
constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr std::string_view kUnderlineShape = "\x1b[4 q";
constexpr std::string_view kBlockShape = "\x1b[2 q";
constexpr std::string_view kEraseTerminal = "\x1b[H\x1b[2J";
constexpr std::string_view kRestore = "\x1b[0 q\x1b[?25h\x1b[?7h";
constexpr std::string_view kBell = "\a";
constexpr unsigned char kBlank = ' ';
// Row 25 holds only the key labels: a terminal of 24 rows still shows the whole dialog.
constexpr int kFewestRows = kViewportBottomRow;

void moveTo(std::string& out, int row, int column) {
  out += "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
}

RunErrorCode lostOutputError(terminal::OutputStatus status) {
  switch (status) {
    case terminal::OutputStatus::Closed: return RunErrorCode::BadFileNameOrNumber;
    case terminal::OutputStatus::Full: return RunErrorCode::DiskFull;
    default: return RunErrorCode::DeviceIoError;
  }
}

std::string_view shapeSequence(CursorShape shape) {
  return shape == CursorShape::Underline ? kUnderlineShape : kBlockShape;
}

}  // namespace

TerminalDisplay::TerminalDisplay(bool present, terminal::DisplaySize size)
    : present_(present), size_(size) {
  forgetShownScreen();
}

void TerminalDisplay::forgetShownScreen() {
  drawn_ = false;
  for (std::string& row : shownRows_) row.assign(kScreenColumns, static_cast<char>(kBlank));
  shownCursorRow_ = 0;
  shownCursorColumn_ = 0;
  shownShape_ = CursorShape::Hidden;
}

void TerminalDisplay::redrawWhole(const Console& console, terminal::DisplaySize size) {
  size_ = size;
  forgetShownScreen();
  refresh(console);
}

// A size of 0 is one the terminal did not tell.
bool TerminalDisplay::screenFits() const {
  return (size_.columns == 0 || size_.columns >= kScreenColumns) &&
         (size_.rows == 0 || size_.rows >= kFewestRows);
}

int TerminalDisplay::shownRowCount() const {
  return size_.rows == 0 ? kScreenRows : std::min(size_.rows, kScreenRows);
}

std::string TerminalDisplay::tooSmallLine(terminal::DisplaySize size) {
  return "bandjobs needs a terminal of at least " + std::to_string(kScreenColumns) + " x " +
         std::to_string(kFewestRows) + " characters; this one is " +
         std::to_string(size.columns) + " x " + std::to_string(size.rows) + ".";
}

// Drawn once per size; the grid goes on changing unseen until the window fits.
std::string TerminalDisplay::tooSmallFrame() {
  if (drawn_) return {};
  drawn_ = true;
  std::string out(kHideCursor);
  out += kEraseTerminal;
  out += kAutoWrapOn;
  out += tooSmallLine(size_);
  return out;
}

void TerminalDisplay::refresh(const Console& console) {
  if (present_) terminal::writeDisplay(frame(console));
}

void TerminalDisplay::bell() {
  if (present_) terminal::writeDisplay(kBell);
}

// Screen text that cannot reach a redirected standard output (closed, a full disk, a pipe
// whose reader has gone) ends the run: a script must not take the run for a success.
BANDJOBS_OPERATION void TerminalDisplay::writeStandardOutput(std::string_view bytes) {
  const terminal::OutputStatus status = terminal::writeStandardOutput(bytes);
  if (status != terminal::OutputStatus::Written) {
    failRun({lostOutputError(status)}, BANDJOBS_CALL_SITE());
  }
}

void TerminalDisplay::finish(const Console& console) {
  if (present_) terminal::writeDisplay(frame(console) + std::string(kRestore));
}

std::string_view TerminalDisplay::restoreBytes() { return kRestore; }

std::string TerminalDisplay::frame(const Console& console) {
  if (!screenFits()) return tooSmallFrame();
  std::string cells;
  if (!drawn_) {
    cells += kAutoWrapOff;
    cells += kEraseTerminal;
  }
  drawChangedCells(console, cells);
  const int cursorColumn = std::min(console.cursorColumn(), kScreenColumns);
  const bool cursorMoved =
      std::min(console.cursorRow(), shownRowCount()) != shownCursorRow_ ||
      cursorColumn != shownCursorColumn_;
  if (drawn_ && cells.empty() && !cursorMoved && console.cursorShape() == shownShape_) return {};
  drawn_ = true;
  std::string out(kHideCursor);
  out += cells;
  placeCursor(console, out);
  return out;
}

// Each row from its first to its last changed cell.
void TerminalDisplay::drawChangedCells(const Console& console, std::string& out) {
  for (int row = 1; row <= shownRowCount(); ++row) {
    const std::string now = console.rowText(row);
    std::string& shown = shownRows_[row - 1];
    int left = 0;
    while (left < kScreenColumns && now[left] == shown[left]) ++left;
    if (left == kScreenColumns) continue;
    int right = kScreenColumns - 1;
    while (now[right] == shown[right]) --right;
    moveTo(out, row, left + 1);
    for (int column = left; column <= right; ++column) {
      appendCp437Glyph(out, static_cast<unsigned char>(now[column]));
    }
    shown = now;
  }
}

// A cursor in pending wrap is shown in column 80.
void TerminalDisplay::placeCursor(const Console& console, std::string& out) {
  shownCursorRow_ = std::min(console.cursorRow(), shownRowCount());
  shownCursorColumn_ = std::min(console.cursorColumn(), kScreenColumns);
  moveTo(out, shownCursorRow_, shownCursorColumn_);
  const CursorShape previousShape = shownShape_;
  shownShape_ = console.cursorShape();
  if (shownShape_ == CursorShape::Hidden) return;
  if (shownShape_ != previousShape) out += shapeSequence(shownShape_);
  out += kShowCursor;
}

}  // namespace bandjobs
