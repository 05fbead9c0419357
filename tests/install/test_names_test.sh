#!/usr/bin/env bash
# Every CTest name is readable text: a parameterised case is named by its table, never by the
# bytes of its parameter ("GetParam() = 16-byte object <C4-AB ...>").
set -euo pipefail
: "${BINARY_DIR:?the build directory}"
source "$(dirname "$0")/../support/test_lib.sh"

names=$(ctest --test-dir "$BINARY_DIR" -N | sed -n 's/^ *Test *#[0-9]*: //p')
[ -n "$names" ] || { fail "no tests listed"; finish_tests; }
unreadable=$(grep -v -E '^[A-Za-z0-9_./-]+$' <<< "$names" || true)
if [ -n "$unreadable" ]; then
  fail "test names that are not plain words:"
  echo "$unreadable" | head -20 >&2
fi
finish_tests "all $(wc -l <<< "$names") names readable"
