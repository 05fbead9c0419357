#!/usr/bin/env bash
# Every CTest name is readable text: a parameterised case is named by its table, never by the
# bytes of its parameter ("GetParam() = 16-byte object <C4-AB ...>").
set -euo pipefail
: "${BINARY_DIR:?the build directory}"

names=$(ctest --test-dir "$BINARY_DIR" -N | sed -n 's/^ *Test *#[0-9]*: //p')
[ -n "$names" ] || { echo "FAIL: no tests listed"; exit 1; }
unreadable=$(grep -v -E '^[A-Za-z0-9_./-]+$' <<< "$names" || true)
if [ -n "$unreadable" ]; then
  echo "FAIL: test names that are not plain words:"
  echo "$unreadable" | head -20
  exit 1
fi
echo "all $(wc -l <<< "$names") names readable"
