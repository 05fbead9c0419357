# What a test can see of a run that waits for a key; source it.

# Whether process PID waits for a key now: asleep in poll, the one wait of the run for input,
# rather than stopped, busy, or in a pause of its own.
waits_for_key() {
  [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" = S ] && grep -q poll "/proc/$1/wchan" 2>/dev/null
}
