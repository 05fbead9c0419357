# Shared by the glue's program-level tests: a temporary directory, band fixtures, checks.
set -euo pipefail
: "${BANDCAT:?path of the built bandcat}" "${SOURCE_DIR:?the repository}"

HERE="$SOURCE_DIR/tests/bandcat"
WORK="$(mktemp -d)"
LOGS="$(mktemp -d)"  # the console of each run, apart from the files it makes
trap 'cd /; rm -rf "$WORK" "$LOGS"' EXIT
cd "$WORK"
failures=0

make_band() { /usr/bin/python3 "$HERE/make_band.py" "$@"; }

# The console text every run starts with.
banner() { printf '\n\nTARGA-24 Image File Concatenation Utility\nBandfarm band glue, 2026\n\n'; }

# The progress texts for rows FROM..TO.
progress() { local r; for ((r = $1; r <= $2; r++)); do printf '\b\b\b%3d' "$r"; done; }

# The picture as the header of FIRST (y-origin zeroed) and then the pixel bytes of FILE...
header_of() { head -c 10 "$1"; printf '\0\0'; dd if="$1" bs=1 skip=12 count=6 status=none; }
pixels_of() { tail -c +19 "$1"; }

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# expect_run NAME STATUS EXPECTED_CONSOLE_FILE -- bandcat arguments...
expect_run() {
  local name=$1 status=$2 expected=$3; shift 4
  local got=0
  "$BANDCAT" "$@" > "$LOGS/console.txt" 2> "$LOGS/errors.txt" || got=$?
  [ "$got" = "$status" ] || fail "$name: exit status $got, expected $status"
  [ ! -s "$LOGS/errors.txt" ] || fail "$name: wrote to standard error: $(cat "$LOGS/errors.txt")"
  if [ -n "$expected" ] && ! cmp -s "$expected" "$LOGS/console.txt"; then
    fail "$name: console text differs"
    diff <(cat -A "$expected") <(cat -A "$LOGS/console.txt") | head -5 >&2 || true
  fi
}

# The last console line of the last run is TEXT (a warning, say).
last_line_is() {
  local got; got=$(tail -n 1 "$LOGS/console.txt")
  [ "$got" = "$2" ] || fail "$1: last console line is '$got', expected '$2'"
}

same_bytes() { cmp -s "$2" "$3" || fail "$1: $3 differs from $2"; }

# No unfinished picture may stay behind in DIR.
no_leftovers() {
  local left; left=$(find "${2:-.}" -maxdepth 1 -name '.*-unfinished-*' | head -1)
  [ -z "$left" ] || fail "$1: left $left behind"
}

finish() {
  [ "$failures" = 0 ] || { echo "$failures failure(s)" >&2; exit 1; }
  echo "all passed"
}

# Console texts of a run, for building expected output.
created() { printf 'Creating Output file = %s\n\nImage  X  resolution = %d\nImage  Y  resolution = %d\n\n' "$@"; }
# missing FIRST LAST [BAND]: the warning for canvas rows that no band image wrote.
missing() { printf 'WARNING - rows %d to %d came from no band image%s\n' "$1" "$2" "${3:+ (after $3)}"; }
# glued NAME START LAST: a band whose progress runs from START to LAST.
glued() { printf 'Glueing File:  %s\tto line:   %d' "$1" "$2"; progress "$2" "$3"; printf '\n'; }
