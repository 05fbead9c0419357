#!/usr/bin/env bash
# cmake --install into a prefix: every program of the build in bin/, its manual page in
# share/man/man1/, each program runnable from there and each page found by man under it.
set -euo pipefail
: "${BINARY_DIR:?the build directory}" "${BANDFARM_VERSION:?the project version}"

source "$(dirname "$0")/../support/test_lib.sh"
prefix="$scratch/prefix"

cmake --install "$BINARY_DIR" --prefix "$prefix" > "$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log"; exit 1; }

programs=()
for program in bandjobs bandcat bandrender bandrun; do
  if [ -n "$(printenv "${program^^}")" ]; then programs+=("$program"); fi
done
[ "$(ls "$prefix/bin" | xargs)" = "$(printf '%s\n' "${programs[@]}" | sort | xargs)" ] ||
  fail "bin/ holds $(ls "$prefix/bin" | xargs), expected ${programs[*]}"
for program in "${programs[@]}"; do
  [ -x "$prefix/bin/$program" ] || { fail "$program: not in bin/"; continue; }
  [ "$("$prefix/bin/$program" --version)" = "$program $BANDFARM_VERSION" ] ||
    fail "$program: the installed program's --version"
  [ "$(man -M "$prefix/share/man" -w "$program")" = "$prefix/share/man/man1/$program.1.gz" ] ||
    fail "$program: no page in share/man/man1/"
  MANPAGER=cat man -M "$prefix/share/man" "$program" 2> /dev/null | grep -q -E "^ +$program +- " ||
    fail "$program: the installed page does not read"
done

finish_tests
