/*
 * Keeps a text screen in memory as a grid of cells with a cursor, and has the output draw it after
 * a change. Printed characters reach the grid through putOnGrid, which acts on control codes and
 * stores the rest; texts that fit take a shortcut. When output is redirected, the text-writing
 * methods send bytes out and leave the grid alone, but putChar still works on the grid. The column
 * can stand one past the last, a pending wrap that the next shown character resolves. A living
 * RefreshBatch holds back the drawing.
 */
#include "bandjobs/screen.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "bandjobs/call_site.h"
#include "bandjobs/run_end.h"

namespace bandjobs {

namespace {

constexpr unsigned char kBlank = ' ';
constexpr int kTabWidth = 8;
constexpr int kKeyLabelWidth = 8;

// Codes below 32 that act instead of being shown.
constexpr unsigned char kBell = 7;
constexpr unsigned char kTab = 9;
constexpr unsigned char kLineFeed = 10;
constexpr unsigned char kHome = 11;
constexpr unsigned char kFormFeed = 12;
constexpr unsigned char kCarriageReturn = 13;
constexpr unsigned char kCursorRight = 28;
constexpr unsigned char kCursorLeft = 29;
constexpr unsigned char kCursorUp = 30;
constexpr unsigned char kCursorDown = 31;

constexpr std::string_view kRedirectedLineEnd = "\r\n";

bool isLineEnd(unsigned char code) { return code == kCarriageReturn || code == kLineFeed; }

// The cast matters: where char is signed, codes from 128 up are negative and would pass for
// control codes.
bool hasControlCode(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < kBlank; });
}

// Stops are at columns 1, 9, 17 and so on: column 8 gives 9, and column 9 gives 17.
int nextTabStop(int column) { return column + kTabWidth - (column - 1) % kTabWidth; }

// The columns left on the row for a text that starts at the given column; none in pending wrap.
int columnsLeft(int column) { return std::max(0, kScreenColumns - column + 1); }

}  // namespace

Console::Console(ConsoleOutput& output, bool outputRedirected)
    : output_(output), outputRedirected_(outputRedirected) {
  for (GridRow& row : grid_) row.fill(kBlank);
}

// Rows and columns count from 1, the arrays from 0; the row is not checked here.
Console::GridRow& Console::gridRow(int row) { return grid_[row - 1]; }
const Console::GridRow& Console::gridRow(int row) const { return grid_[row - 1]; }

void Console::refresh() {
  if (refreshHolds_ > 0) {
    // A flag is enough: however many refreshes are held back, one drawing shows the final state.
    refreshHeldBack_ = true;
    return;
  }
  output_.refresh(*this);
}

Console::RefreshBatch::RefreshBatch(Console& console) : console_(console) {
  ++console_.refreshHolds_;
}

Console::RefreshBatch::~RefreshBatch() {
  // Batches can nest; only the end of the outermost one draws, and only if a refresh was asked for
  // meanwhile.
  if (--console_.refreshHolds_ > 0 || !console_.refreshHeldBack_) return;
  console_.refreshHeldBack_ = false;
  console_.output_.refresh(console_);
}

void Console::clearScreen() {
  clearGrid();
  refresh();
}

BANDJOBS_OPERATION void Console::moveCursor(int16_t row, int16_t column) {
  // The bottom row is open to the cursor only while it does not hold the key labels.
  const int lastRow = keyLabelLineOn_ ? kViewportBottomRow : kScreenRows;
  if (row < 1 || row > lastRow || column < 1 || column > kScreenColumns) {
    failRun(RunError{RunErrorCode::IllegalFunctionCall}, BANDJOBS_CALL_SITE());
  }
  placeCursor(row, column);
}

void Console::placeCursor(int row, int column) {
  row_ = row;
  column_ = column;
  refresh();
}

void Console::printText(std::string_view text) {
  if (outputRedirected_) {
    printRedirected(text);
    return;
  }
  printOnGrid(text);
  refresh();
}

void Console::printLine(std::string_view text) {
  if (outputRedirected_) {
    printRedirected(text);
    endRedirectedLine();
    return;
  }
  printOnGrid(text);
  // After a text that exactly fills the row the wrap is still pending, so this goes down one row
  // and leaves no empty row.
  lineEnd();
  refresh();
}

// Has no redirection check: readInteger relies on this to end a keyboard line on the screen while
// standard output goes elsewhere.
void Console::putChar(unsigned char code) {
  putOnGrid(code);
  refresh();
}

// Applies no fit rule, so a text that is too long for the row breaks at the last column.
void Console::writeStandardText(std::string_view text) {
  if (outputRedirected_) {
    writeRedirected(text);
    return;
  }
  for (char c : text) putOnGrid(static_cast<unsigned char>(c));
  refresh();
}

// CR and LF act separately here, so the pair moves down one row, where putOnGrid would make two
// line ends. Other control codes are shown as characters.
void Console::writeConsoleOutput(std::string_view bytes) {
  if (outputRedirected_) {
    output_.writeStandardOutput(bytes);
    return;
  }
  for (char c : bytes) {
    const auto code = static_cast<unsigned char>(c);
    if (code == kCarriageReturn) {
      column_ = 1;
    } else if (code == kLineFeed) {
      rowDown();
    } else {
      showCharacter(code);
    }
  }
  refresh();
}

bool Console::outputRedirected() const { return outputRedirected_; }

void Console::setKeyLabelLine(bool on) {
  keyLabelLineOn_ = on;
  drawKeyLabelRow();
  refresh();
}

void Console::showCursor(CursorShape shape) {
  cursorShape_ = shape;
  refresh();
}

int Console::cursorRow() const { return row_; }
int Console::cursorColumn() const { return column_; }
bool Console::pendingWrap() const { return column_ == kPendingWrapColumn; }
unsigned char Console::cellAt(int row, int column) const { return gridRow(row)[column - 1]; }
bool Console::keyLabelLineOn() const { return keyLabelLineOn_; }
CursorShape Console::cursorShape() const { return cursorShape_; }

std::string Console::rowText(int row) const {
  const GridRow& cells = gridRow(row);
  return {cells.begin(), cells.end()};
}

// The fit rule, then the text character by character; a text without control codes that fits
// on the rest of the row goes into the grid in one step.
void Console::printOnGrid(std::string_view text) {
  // At column 75 six columns are left, so a text of seven starts on the next row. At column 1 a
  // line end would only add an empty row.
  if (column_ != 1 && static_cast<int>(text.size()) > columnsLeft(column_)) lineEnd();
  // Checked again because the line end may have made room; a text longer than a whole row still
  // has to wrap below.
  if (!hasControlCode(text) && static_cast<int>(text.size()) <= columnsLeft(column_)) {
    std::memcpy(gridRow(row_).data() + column_ - 1, text.data(), text.size());
    column_ += static_cast<int>(text.size());
    return;
  }
  for (char c : text) putOnGrid(static_cast<unsigned char>(c));
}

void Console::printRedirected(std::string_view text) {
  // A text longer than a row is not split; the column then runs past the last one, and the next
  // non-empty text starts a new line.
  if (redirectedColumn_ != 1 && static_cast<int>(text.size()) > columnsLeft(redirectedColumn_)) {
    endRedirectedLine();
  }
  writeRedirected(text);
}

// Bytes as they are, except a line end, which becomes CR LF; the column follows what was written.
void Console::writeRedirected(std::string_view text) {
  std::string bytes;
  for (char c : text) {
    const auto code = static_cast<unsigned char>(c);
    // Each code counts as a full line end, so callers pass a single CR; a CR LF pair would give
    // two.
    if (isLineEnd(code)) {
      bytes += kRedirectedLineEnd;
      redirectedColumn_ = 1;
    } else {
      bytes += c;
      redirectedColumn_ = code == kTab ? nextTabStop(redirectedColumn_) : redirectedColumn_ + 1;
    }
  }
  output_.writeStandardOutput(bytes);
}

void Console::endRedirectedLine() {
  output_.writeStandardOutput(kRedirectedLineEnd);
  redirectedColumn_ = 1;
}

void Console::putOnGrid(unsigned char code) {
  switch (code) {
    case kCarriageReturn:
    case kLineFeed: lineEnd(); break;
    case kBell: output_.bell(); break;
    case kTab: tabToNextStop(); break;
    case kHome: home(); break;
    case kFormFeed: clearGrid(); break;
    case kCursorRight: cursorRight(); break;
    case kCursorLeft: cursorLeft(); break;
    case kCursorUp: cursorUp(); break;
    case kCursorDown: cursorDown(); break;
    default: showCharacter(code); break;
  }
}

void Console::showCharacter(unsigned char code) {
  // Wrapping this late lets a character stand in the last column of the bottom row without
  // scrolling the viewport.
  if (pendingWrap()) lineEnd();
  gridRow(row_)[column_ - 1] = code;
  ++column_;
}

void Console::lineEnd() {
  column_ = 1;
  rowDown();
}

// One row down; from the bottom of the text viewport, or from row 25, the viewport scrolls.
void Console::rowDown() {
  if (row_ < kViewportBottomRow) {
    ++row_;
    return;
  }
  // The key label row lies outside the moved range and stays in place.
  std::move(grid_.begin() + 1, grid_.begin() + kViewportBottomRow, grid_.begin());
  gridRow(kViewportBottomRow).fill(kBlank);
  row_ = kViewportBottomRow;
}

// Writes over the cells it passes and moves at least one column; from column 73 it fills the row
// and leaves the wrap pending.
void Console::tabToNextStop() {
  do {
    showCharacter(kBlank);
  } while ((column_ - 1) % kTabWidth != 0);
}

// Codes 28 and 29 move from the column where the cursor is shown: column 80 in pending wrap.
void Console::cursorRight() {
  // At the end of the viewport's bottom row the cursor stays put, since cursor movement does not
  // scroll.
  if (column_ < kScreenColumns) {
    ++column_;
  } else if (row_ < kViewportBottomRow) {
    ++row_;
    column_ = 1;
  }
}

void Console::cursorLeft() {
  if (column_ > 1) {
    // From pending wrap this gives column 79, not 80.
    column_ = std::min(column_, kScreenColumns) - 1;
  } else if (row_ > 1 && row_ < kKeyLabelRow) {
    --row_;
    column_ = kScreenColumns;
  }
}

void Console::cursorUp() {
  // The key label row cannot be left upward, and the column, even a pending wrap, is kept.
  if (row_ > 1 && row_ < kKeyLabelRow) --row_;
}

void Console::cursorDown() {
  if (row_ < kViewportBottomRow) ++row_;
}

// The text viewport blank, row 25 drawn again (blank, or the key labels), the cursor home.
void Console::clearGrid() {
  blankViewport();
  drawKeyLabelRow();
  home();
}

void Console::home() {
  row_ = 1;
  column_ = 1;
}

void Console::blankViewport() {
  for (int row = 1; row <= kViewportBottomRow; ++row) gridRow(row).fill(kBlank);
}

void Console::drawKeyLabelRow() {
  GridRow& labels = gridRow(kKeyLabelRow);
  labels.fill(kBlank);
  if (!keyLabelLineOn_) return;
  // With 80 columns this puts the numbers 1 to 10 at columns 1, 9, 17 and on to 73.
  for (int field = 0; field < kScreenColumns / kKeyLabelWidth; ++field) {
    const std::string number = std::to_string(field + 1);
    std::copy(number.begin(), number.end(), labels.begin() + static_cast<std::ptrdiff_t>(field) * kKeyLabelWidth);
  }
}

}  // namespace bandjobs
