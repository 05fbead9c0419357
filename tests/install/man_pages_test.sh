#!/usr/bin/env bash
# Every program has its manual page beside its sources, and every page reads without a
# warning from man, names the project's version and holds the sections a user looks for.
set -euo pipefail
: "${SOURCE_DIR:?the repository}" "${BANDFARM_VERSION:?the project version}"

source "$(dirname "$0")/../support/test_lib.sh"
sections=(NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT "EXIT STATUS" FILES EXAMPLES
          "DIFFERENCES FROM THE DOS PROGRAMS?" "SEE ALSO")

# Every program's page, and every page, also of a program still to come.
programs=$(for file in "$SOURCE_DIR"/*/main.cc "$SOURCE_DIR"/*/*.1; do
  [ -e "$file" ] && basename "$(dirname "$file")"
done | sort -u)
pages=0
for program in $programs; do
  page="$SOURCE_DIR/$program/$program.1"
  [ -f "$page" ] || { fail "$program: no page $program/$program.1"; continue; }
  pages=$((pages + 1))
  warnings=$(man --warnings -E UTF-8 -l "$page" 2>&1 > /dev/null) || fail "$program: man failed"
  [ -z "$warnings" ] || fail "$program: $warnings"
  grep -q "^\.TH ${program^^} 1 [0-9-]* \"Bandfarm $BANDFARM_VERSION\"" "$page" ||
    fail "$program: the .TH line does not name Bandfarm $BANDFARM_VERSION"
  for section in "${sections[@]}"; do
    grep -q -E -x "\.SH \"?$section\"?" "$page" || fail "$program: no section $section"
  done
  text=$(MANWIDTH=80 man -E UTF-8 -l "$page" 2> /dev/null)
  for option in --help --version; do
    grep -q -- "$option" <<< "$text" || fail "$program: $option not described"
  done
done
[ "$pages" -ge 2 ] || fail "only $pages pages found"

finish_tests "all $pages pages passed"
