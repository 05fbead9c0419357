// The console screen: an 80 x 25 grid of character cells with a cursor, the text viewport of
// rows 1 to 24, and the single character-output path through which every screen text goes.
// The grid is the truth; a display (the terminal) only mirrors it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace bandjobs {

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;
constexpr int kViewportBottomRow = 24;
constexpr int kKeyLabelRow = 25;
constexpr int kPendingWrapColumn = kScreenColumns + 1;

enum class CursorShape { Hidden, Underline, LowerHalfBlock };

// Where the console's effects leave the model: the terminal that mirrors the grid, and standard
// output when it is redirected. The console layer's platform side implements it.
class ConsoleOutput {
 public:
  virtual ~ConsoleOutput() = default;
  // The grid or the cursor changed; bring the display up to date (a no-op without a display).
  virtual void refresh(const class Console& console) = 0;
  virtual void bell() = 0;
  // Bytes for a redirected standard output.
  virtual void writeStandardOutput(std::string_view bytes) = 0;
};

class Console {
 public:
  // outputRedirected: standard output is not the console, so screen texts go there as bytes.
  Console(ConsoleOutput& output, bool outputRedirected);

  // The operations of the screen. moveCursor ends the run with "Illegal function call"
  // for a row or column off the screen.
  void clearScreen();
  void moveCursor(int16_t row, int16_t column);
  void printText(std::string_view text);
  void printLine(std::string_view text);
  void putChar(unsigned char code);
  void setKeyLabelLine(bool on);
  void showCursor(CursorShape shape);

  // Standard output's text path: the grid through putChar, or bytes when redirected (a line
  // end becomes CR LF there). The entry's "? " and its messages go this way.
  void writeStandardText(std::string_view text);
  // Standard output as DOS console output writes it (CR to column 1, LF one row down); the
  // failure report and "*Break*" go this way.
  void writeConsoleOutput(std::string_view bytes);
  bool outputRedirected() const;

  // Cursor placement without the checks of moveCursor, for the entry's redraw.
  void placeCursor(int row, int column);

  // Holds the display back while a batch of changes is drawn (a burst of typed keys), so
  // that the batch costs one refresh of the display instead of one per character.
  class RefreshBatch {
   public:
    explicit RefreshBatch(Console& console);
    ~RefreshBatch();
    RefreshBatch(const RefreshBatch&) = delete;
    RefreshBatch& operator=(const RefreshBatch&) = delete;
    RefreshBatch(RefreshBatch&&) = delete;
    RefreshBatch& operator=(RefreshBatch&&) = delete;

   private:
    Console& console_;
  };

  // The model, read by the entry, the display and the tests. Rows and columns from 1;
  // cursorColumn() is kPendingWrapColumn in pending wrap.
  int cursorRow() const;
  int cursorColumn() const;
  bool pendingWrap() const;
  unsigned char cellAt(int row, int column) const;
  std::string rowText(int row) const;  // 80 bytes, trailing blanks kept
  bool keyLabelLineOn() const;
  CursorShape cursorShape() const;

 private:
  using GridRow = std::array<unsigned char, kScreenColumns>;

  void putOnGrid(unsigned char code);
  void showCharacter(unsigned char code);
  void lineEnd();
  void rowDown();
  void tabToNextStop();
  void cursorRight();
  void cursorLeft();
  void cursorUp();
  void cursorDown();
  void clearGrid();
  void home();
  void blankViewport();
  void drawKeyLabelRow();
  void printOnGrid(std::string_view text);
  void printRedirected(std::string_view text);
  void writeRedirected(std::string_view text);
  void endRedirectedLine();
  void refresh();
  GridRow& gridRow(int row);
  const GridRow& gridRow(int row) const;

  ConsoleOutput& output_;
  bool outputRedirected_;
  std::array<GridRow, kScreenRows> grid_{};
  int row_ = 1;
  int column_ = 1;
  bool keyLabelLineOn_ = false;
  int refreshHolds_ = 0;
  bool refreshHeldBack_ = false;
  CursorShape cursorShape_ = CursorShape::Hidden;
  // The column that the fit rule counts over the bytes written to a redirected output.
  int redirectedColumn_ = 1;
};

}  // namespace bandjobs
