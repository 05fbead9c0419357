#!/usr/bin/env bash
# Under an address-space limit (prlimit --as, as ulimit -v sets it) every run either cannot
# start at all (the loader refuses, before bandcat's first instruction), or fails with the
# allocation message on standard output, status 1 and nothing left behind, or glues the whole
# picture. Never an abort, a crash or a leftover file. The limits are swept in small steps
# from far below what the loader needs to above what a whole run needs, so that each
# allocation of the run fails at some limit; the thresholds this binary shows are printed.
source "$(dirname "$0")/glue_lib.sh"
: "${BANDCAT_NAMED_ASIDE:?path of the test-support bandcat that builds under a hidden name}"
command -v prlimit > /dev/null || { echo "FAIL: prlimit missing (util-linux)" >&2; exit 1; }
if ldd "$BANDCAT" | grep -q -e libasan -e libubsan; then
  echo "skipped: a sanitizer build maps terabytes of shadow memory, so no limit lets it start"
  exit 0
fi

make_band b1.tga 2000 200 0 100
make_band b2.tga 2000 200 100 100
{ header_of b1.tga; pixels_of b1.tga; pixels_of b2.tga; } > "$LOGS/expected.tga"
printf 'older picture' > out.TGA
before=$(ls -A)
message="ERROR - couldn't allocate memory for buffer!"

for program in "$BANDCAT" "$BANDCAT_NAMED_ASIDE"; do
  starts='' completes='' refusals=0
  for ((kib = 1024; kib <= 16384; kib += 32)); do
    status=0
    prlimit --as=$((kib * 1024)) "$program" out b1.tga b2.tga > "$LOGS/out.txt" 2> "$LOGS/err.txt" ||
      status=$?
    case $status in
      127)  # the loader could not map the program's libraries: bandcat never ran
        [ -n "$starts" ] && fail "$kib KiB: the loader refused above a limit where bandcat ran"
        [ ! -s "$LOGS/out.txt" ] || fail "$kib KiB: status 127 with output"
        ;;
      1)
        : "${starts:=$kib}"
        refusals=$((refusals + 1))
        # Mid-band it follows the progress text on the band's line, as every failure there.
        [ "$(tail -c $((${#message} + 1)) "$LOGS/out.txt")" = "$message" ] &&
          [ "$(tail -c 1 "$LOGS/out.txt" | od -An -c | tr -d ' ')" = '\n' ] ||
          fail "$kib KiB: status 1 ending '$(tail -c 80 "$LOGS/out.txt" | cat -v)'"
        [ ! -s "$LOGS/err.txt" ] || fail "$kib KiB: standard error: $(head -c 200 "$LOGS/err.txt")"
        [ "$(ls -A)" = "$before" ] || fail "$kib KiB: left $(ls -A | tr '\n' ' ')"
        [ "$(cat out.TGA)" = 'older picture' ] || fail "$kib KiB: the older picture changed"
        ;;
      0)
        : "${starts:=$kib}" "${completes:=$kib}"
        cmp -s out.TGA "$LOGS/expected.tga" || fail "$kib KiB: the picture differs"
        printf 'older picture' > out.TGA
        ;;
      *)
        fail "$kib KiB: status $status: $(head -c 200 "$LOGS/err.txt")"
        ;;
    esac
  done
  [ -n "$completes" ] || fail "$(basename "$program"): no limit up to 16 MiB let it glue the picture"
  [ "$refusals" -gt 0 ] || fail "$(basename "$program"): no limit made an allocation fail"
  echo "$(basename "$program"): starts at $starts KiB, glues the picture from $completes KiB;" \
    "$refusals limits gave the allocation message"
done

finish
