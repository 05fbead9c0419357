#!/usr/bin/env bash
# ctest-labels: slow;wine
# The .exe files need no DLL beside them: each imports only what every Windows has (KERNEL32
# and the C runtime msvcrt), and each starts under Wine and says its version.
set -euo pipefail

: "${BANDJOBS:?}" "${BANDCAT:?}" "${BANDRENDER:?}" "${WINE_RUN:?}" "${BANDFARM_VERSION:?}"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

for program in "$BANDJOBS" "$BANDCAT" "$BANDRENDER"; do
  name=$(basename "$program")
  imports=$(x86_64-w64-mingw32-objdump -p "$program" | awk '/DLL Name:/ { print $3 }' | sort |
    tr '\n' ' ')
  [ "$imports" = "KERNEL32.dll msvcrt.dll " ] || fail "$name imports $imports"
  version=$("$WINE_RUN" "$program" --version 2>&1 | tr -d '\r' | head -1 || true)
  [[ "$version" == *"$BANDFARM_VERSION"* ]] || fail "$name --version says: $version"
done

[ "$failures" = 0 ] || { echo "$failures failure(s)" >&2; exit 1; }
echo "all passed"
