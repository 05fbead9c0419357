# The dimension dialog in a real terminal, as the Linux and the Windows build must both take
# it: typed edits and the batch files that the answers give. Source it after
# terminal_panes.sh.

# The answers as the batch files show them: the render lines' size and the number of parts.
expect_job() {  # directory, width, height, parts
  grep -q -- "-w$2 -h$3 " "$1/part$4.bat" 2>/dev/null || fail "$1: part$4.bat lacks -w$2 -h$3"
  [ ! -e "$1/part$(($4 + 1)).bat" ] || fail "$1: more than $4 parts"
}

# In the empty parts entry: a lone Esc empties the line; F1 is ignored; Right at the end of 3
# adds a blank. Enter then takes the 3.
edit_parts_entry() {  # session
  keys "$1" 9 9
  wait_for_cursor "$1" 8 35
  keys "$1" Escape
  wait_for_cursor "$1" 8 33
  expect_row "$1" 8 "Redo from start [2] (max=9)   ?"
  keys "$1" F1 3 Left Right Right
  wait_for_cursor "$1" 8 35
  expect_row "$1" 8 "Redo from start [2] (max=9)   ? 3"
  keys "$1" Enter
}
