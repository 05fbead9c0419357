// The display: the console's grid mirrored on a VT100 terminal, and the console's redirected
// standard output.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "bandjobs/screen.h"

namespace bandjobs {

class TerminalDisplay : public ConsoleOutput {
 public:
  // present: whether there is a terminal to mirror the grid on.
  explicit TerminalDisplay(bool present);

  void refresh(const Console& console) override;
  void bell() override;
  void writeStandardOutput(std::string_view bytes) override;

  // The last frame, then the terminal left as the run found it, the cursor shown where it stands.
  void finish(const Console& console);
  // What leaves the terminal as found: also what a terminating signal sends.
  static std::string_view restoreBytes();

  // The bytes that bring the terminal from what it shows to what the console holds; empty when
  // nothing changed. The first frame erases the whole terminal.
  std::string frame(const Console& console);

 private:
  void drawChangedCells(const Console& console, std::string& out);
  void placeCursor(const Console& console, std::string& out);

  bool present_;
  bool drawn_ = false;
  std::array<std::string, kScreenRows> shownRows_;
  int shownCursorRow_ = 0;
  int shownCursorColumn_ = 0;
  CursorShape shownShape_ = CursorShape::Hidden;
};

}  // namespace bandjobs
