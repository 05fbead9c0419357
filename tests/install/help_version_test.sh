#!/usr/bin/env bash
# --help and --version alone, as a user of this platform types them: the usage and status 0,
# or one line "<program> <version>" with nothing before it; no file is written either way.
set -euo pipefail
: "${BANDFARM_VERSION:?the project version}" "${BANDJOBS:?}" "${BANDCAT:?}"

source "$(dirname "$0")/../support/terminal_panes.sh"
source "$(dirname "$0")/../support/bandjobs_usage.sh"
work=$scratch

# run NAME PROGRAM ARGUMENT: in an empty directory, input from /dev/null; leaves out.txt, err.txt
run() {
  local name=$1 program=$2 argument=$3 status=0
  rm -rf "$work/run" && mkdir "$work/run"
  (cd "$work/run" && "$program" "$argument" > "$work/out.txt" 2> "$work/err.txt" < /dev/null) ||
    status=$?
  [ "$status" = 0 ] || fail "$name $argument: status $status"
  [ -z "$(ls -A "$work/run")" ] || fail "$name $argument: wrote $(ls -A "$work/run")"
}

programs=(bandjobs "$BANDJOBS" bandcat "$BANDCAT")
[ -n "${BANDRENDER:-}" ] && programs+=(bandrender "$BANDRENDER")
[ -n "${BANDRUN:-}" ] && programs+=(bandrun "$BANDRUN")

for ((i = 0; i < ${#programs[@]}; i += 2)); do
  name=${programs[i]} program=${programs[i + 1]}
  run "$name" "$program" --version
  printf '%s %s\n' "$name" "$BANDFARM_VERSION" | cmp -s - "$work/out.txt" ||
    fail "$name --version: $(od -c "$work/out.txt" | head -3)"
  [ ! -s "$work/err.txt" ] || fail "$name --version: wrote to standard error"
  run "$name" "$program" --help
  [ -s "$work/out.txt" ] || fail "$name --help: no usage on standard output"
  # A version line that does not arrive is a failure, not a success.
  status=0
  "$program" --version > /dev/full 2> /dev/null || status=$?
  [ "$status" != 0 ] || fail "$name --version into a full disk: status 0"
done

# bandjobs --help is its usage screen, as with an empty command line (redirected: CR LF).
run bandjobs "$BANDJOBS" --help
printf '%s\r\n' "${bandjobs_usage[@]}" |
  cmp -s - "$work/out.txt" || fail "bandjobs --help: not the usage screen"

# bandcat --help: its banner and usage line, as without names, but status 0.
run bandcat "$BANDCAT" --help
printf '\n\nTARGA-24 Image File Concatenation Utility\nBandfarm band glue, 2026\n\n%s\n\n' \
  "Usage: $BANDCAT OutFile[.TGA] InFile[.TGA] [InFile[.TGA]] ... " |
  cmp -s - "$work/out.txt" || fail "bandcat --help: not the banner and usage line"

# Anything beside them is a job as before: "--help" with a switches string is a scene name.
mkdir "$work/job" && cd "$work/job"
status=0
printf '16\n8\n1\n' | "$BANDJOBS" --help povray > /dev/null 2>&1 || status=$?
[ "$status" = 0 ] && [ -e part1.bat ] || fail "bandjobs --help povray: no job written ($status)"
cd "$work"

# On a terminal the version line stands below what was there: no screen cleared before it.
tmux_ new-session -d -x 80 -y 25 \
  "$(printf '%q ' bash -c 'echo earlier text; "$0" --version; echo "status $?"; sleep 600' \
     "$BANDJOBS")"
for _ in $(seq 50); do
  tmux_ capture-pane -p | grep -q '^status' && break
  sleep 0.1
done
printf 'earlier text\nbandjobs %s\nstatus 0\n' "$BANDFARM_VERSION" > "$work/expected-pane"
tmux_ capture-pane -p | head -3 | diff -u "$work/expected-pane" - ||
  fail "bandjobs --version on a terminal"

finish_tests
