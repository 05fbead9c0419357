// The display: the console's grid mirrored on a VT100 terminal, and the console's redirected
// standard output.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "bandjobs/screen.h"
#include "bandjobs/terminal.h"

namespace bandjobs {

class TerminalDisplay : public ConsoleOutput {
 public:
  // present: whether there is a terminal to mirror the grid on; size: its size in cells
  // (0 x 0 when not known, taken as fitting).
  explicit TerminalDisplay(bool present, terminal::DisplaySize size = {});

  void refresh(const Console& console) override;
  void bell() override;
  void writeStandardOutput(std::string_view bytes) override;

  // The last frame, then the terminal left as the run found it, the cursor shown where it stands.
  void finish(const Console& console);
  // What leaves the terminal as found: also what a terminating signal sends.
  static std::string_view restoreBytes();

  // The terminal's content is lost (a stop, a resize): the next frame draws the whole screen
  // again from the grid, for a terminal of the given size.
  void redrawWhole(const Console& console, terminal::DisplaySize size);

  // The bytes that bring the terminal from what it shows to what the console holds; empty when
  // nothing changed. The first frame erases the whole terminal. A terminal too small for the
  // screen shows one line that says so instead, and one of exactly 24 rows is spared row 25.
  std::string frame(const Console& console);

  // "bandjobs needs a terminal of at least 80 x 24 characters; this one is W x H."
  static std::string tooSmallLine(terminal::DisplaySize size);

 private:
  void forgetShownScreen();
  bool screenFits() const;
  int shownRowCount() const;
  std::string tooSmallFrame();
  void drawChangedCells(const Console& console, std::string& out);
  void placeCursor(const Console& console, std::string& out);

  bool present_;
  terminal::DisplaySize size_;
  bool drawn_ = false;
  std::array<std::string, kScreenRows> shownRows_;
  int shownCursorRow_ = 0;
  int shownCursorColumn_ = 0;
  CursorShape shownShape_ = CursorShape::Hidden;
};

}  // namespace bandjobs
