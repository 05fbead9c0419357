#!/usr/bin/env bash
# A file-size limit (ulimit -f) and a full disk under bandjobs: the run ends with the "Disk
# full" report and exit status 1, the batch files finished before the failure stay complete,
# and the one whose writing failed does not stay behind half-written (not even empty): an older
# file of its name stays as it was. Needs
# root for the small tmpfs. (bandcat's picture under both is checked in tests/bandcat.)
set -euo pipefail
: "${BANDJOBS:?path of the built bandjobs}"

source "$(dirname "$0")/../support/test_lib.sh"
work=$scratch
mounted=""
at_exit 'cd /; [ -z "$mounted" ] || umount "$mounted"'

answers="$work/answers.txt"
printf '640\n480\n3\n' > "$answers"

# The job as a run without limits writes it.
mkdir "$work/reference"
(cd "$work/reference" && "$BANDJOBS" chess < "$answers" > /dev/null)

# Runs bandjobs in a directory (the limit applies to it alone, not to its console text, which
# a pipe takes); its status and console text land in the work directory.
run_limited() {  # name, directory, ulimit -f value or "unlimited"
  { local status=0
    (cd "$2" && ulimit -f "$3" && exec "$BANDJOBS" chess < "$answers") || status=$?
    echo "$status" > "$work/$1.status"
  } | cat > "$work/$1.txt"
}

expect_failed_with_disk_full() {  # name
  [ "$(cat "$work/$1.status")" = 1 ] || fail "$1: exit status $(cat "$work/$1.status"), expected 1"
  grep -q "Disk full in module BANDJOBS at address" "$work/$1.txt" ||
    fail "$1: no Disk full report in: $(tr '\r\n' '  ' < "$work/$1.txt" | tail -c 200)"
}

# Exactly these files, each as the reference has it (besides any named "filler").
expect_complete_files() {  # name, directory, files...
  local name=$1 dir=$2; shift 2
  local left expected="" file
  left=$(cd "$dir" && ls -A | { grep -vx filler || true; } | tr '\n' ' ')
  for file in "$@"; do expected+="$file "; done
  [ "$left" = "$expected" ] || fail "$name: left [$left], expected [$expected]"
  for file in "$@"; do
    cmp -s "$work/reference/$file" "$dir/$file" || fail "$name: $file not complete"
  done
}

# No file may grow at all: the first batch file fails, also over an older one.
mkdir "$work/limit"
run_limited "file-size limit" "$work/limit" 0
expect_failed_with_disk_full "file-size limit"
expect_complete_files "file-size limit" "$work/limit"

printf 'rem an older job\r\n' > "$work/limit/part1.bat"
run_limited "file-size limit, older file" "$work/limit" 0
expect_failed_with_disk_full "file-size limit, older file"
[ "$(ls -A "$work/limit")" = part1.bat ] || fail "older file: left $(ls -A "$work/limit")"
[ "$(cat "$work/limit/part1.bat")" = $'rem an older job\r' ] || fail "older file: changed"

# A tmpfs with room for two small files (a page each): the third part batch file fails.
disk="$work/disk"
mkdir "$disk"
if mount -t tmpfs -o size=64k tmpfs "$disk"; then
  mounted="$disk"
  head -c $((14 * 4096)) /dev/zero > "$disk/filler"
  run_limited "full disk" "$disk" unlimited
  expect_failed_with_disk_full "full disk"
  expect_complete_files "full disk" "$disk" part1.bat part2.bat
  # Over an older job (a page of its own, so one page less of filler): the file whose writing
  # failed is still the older one, whole.
  rm "$disk/part1.bat" "$disk/part2.bat"
  head -c $((13 * 4096)) /dev/zero > "$disk/filler"
  printf 'rem an older part 3\r\n' > "$disk/part3.bat"
  run_limited "full disk, older file" "$disk" unlimited
  expect_failed_with_disk_full "full disk, older file"
  [ "$(cd "$disk" && ls -A | tr '\n' ' ')" = "filler part1.bat part2.bat part3.bat " ] ||
    fail "full disk, older file: left $(ls -A "$disk")"
  for file in part1.bat part2.bat; do
    cmp -s "$work/reference/$file" "$disk/$file" || fail "full disk, older file: $file not complete"
  done
  [ "$(cat "$disk/part3.bat")" = $'rem an older part 3\r' ] || fail "full disk: older part3.bat changed"
else
  fail "cannot mount a small tmpfs (root needed)"
fi

finish_tests
