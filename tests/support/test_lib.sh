# What every program-level test script starts and ends with; source it after the checks of
# its environment. It gives:
#   $scratch            a temporary directory of this run, removed when the script ends
#   at_exit COMMAND     runs COMMAND (a failure of it aside) when the script ends, before the
#                       scratch directory goes; in the order given
#   fail MESSAGE        reports a failed check on standard error and counts it; the script
#                       goes on
#   give_up MESSAGE     the same for a check that the rest cannot go without: the script ends
#                       as finish_tests ends it
#   finish_tests [TEXT] ends the script: status 1 with the count of failures, else TEXT
#                       (default "all passed") and status 0
#   wait_until WHAT COMMAND...
#                       waits until COMMAND succeeds, a minute at most, else fails WHAT
#   run_without_reader COMMAND...
#                       runs COMMAND with its standard output a pipe whose reader is gone
#                       and prints its status
[ -z "${test_lib_loaded:-}" ] || return 0
test_lib_loaded=1

scratch=$(mktemp -d)
failures=0
exit_steps=()

at_exit() { exit_steps+=("$*"); }

run_exit_steps() {
  local step
  for step in "${exit_steps[@]}"; do eval "$step" || true; done
  cd / && rm -rf "$scratch"
}
trap run_exit_steps EXIT

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

give_up() {
  fail "$@"
  finish_tests
}

finish_tests() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
  fi
  echo "${1:-all passed}"
  exit 0
}

wait_until() {
  local what=$1 deadline=$((SECONDS + 60))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || { fail "never: $what"; return 1; }
    sleep 0.05
  done
}

# SIGPIPE at its default for COMMAND, as a user's shell leaves it; a signal's end is printed
# as 128 + N, as the shells give it.
run_without_reader() {
  python3 -c '
import os, subprocess, sys
reader, writer = os.pipe()
os.close(reader)
ended = subprocess.run(sys.argv[1:], stdout=writer, restore_signals=True).returncode
print(128 - ended if ended < 0 else ended)
' "$@"
}
