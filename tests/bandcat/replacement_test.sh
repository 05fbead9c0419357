#!/usr/bin/env bash
# The picture replaces an older one whole: flushed to the disk before it takes the name (a new
# picture needs no flush), the older picture's permission bits kept, a hard link's other name
# untouched. A symbolic link, a FIFO or a directory under the output name is refused before
# anything is made, and so is one planted there while the glue runs.
source "$(dirname "$0")/glue_lib.sh"
command -v strace > /dev/null || { echo "FAIL: strace missing" >&2; exit 1; }

make_band part1.tga 16 8 0 4
make_band part2.tga 16 8 4 4
{ header_of part1.tga; pixels_of part1.tga; pixels_of part2.tga; } > "$LOGS/expected.tga"
{ banner; created chess.TGA 16 8; glued part1.tga 0 4; glued part2.tga 4 7; } > "$LOGS/glued.txt"
{ banner; printf "ERROR - Couldn't create file chess.TGA\n"; } > "$LOGS/refused.txt"

# The older picture's permission bits stay, whatever the umask.
for bits in 600 640 751 444; do
  printf 'older picture' > chess.TGA
  chmod "$bits" chess.TGA
  (umask 077; expect_run "bits $bits" 0 "$LOGS/glued.txt" -- chess part1.tga part2.tga)
  same_bytes "bits $bits" "$LOGS/expected.tga" chess.TGA
  [ "$(stat -c %a chess.TGA)" = "$bits" ] || fail "bits $bits: became $(stat -c %a chess.TGA)"
done
rm chess.TGA
(umask 027; expect_run "new picture" 0 "" -- chess part1.tga part2.tga)
[ "$(stat -c %a chess.TGA)" = 640 ] || fail "new picture: bits $(stat -c %a chess.TGA), not 640"

# The flush comes before the rename that replaces an older picture, and only then.
flushes() {  # the fsync and rename calls of a run, in order
  strace -f -e trace=fsync,fdatasync,rename,renameat,renameat2 -o "$LOGS/trace.txt" \
    "$BANDCAT" chess part1.tga part2.tga > /dev/null
  grep -oE '^[0-9]+ +(fsync|fdatasync|rename[a-z0-9]*)' "$LOGS/trace.txt" | awk '{print $2}' | tr '\n' ' '
}
[ "$(flushes)" = "fsync rename " ] || fail "replacing: calls were '$(flushes)', expected a flush, then the rename"
rm chess.TGA
[ "$(flushes)" = "rename " ] || fail "new picture: calls were '$(flushes)', expected the rename alone"

# A hard link's other name keeps the older bytes.
printf 'older picture' > chess.TGA
ln chess.TGA kept.TGA
expect_run "hard link" 0 "$LOGS/glued.txt" -- chess part1.tga part2.tga
same_bytes "hard link" "$LOGS/expected.tga" chess.TGA
[ "$(cat kept.TGA)" = 'older picture' ] || fail "hard link: the other name changed"
rm chess.TGA kept.TGA

# What is not a regular file under the output name is refused and stays as it was.
printf 'elsewhere' > target.txt
for kind in link fifo directory; do
  case $kind in
    link) ln -s target.txt chess.TGA ;;
    fifo) mkfifo chess.TGA ;;
    directory) mkdir chess.TGA ;;
  esac
  listing=$(ls -la --time-style=+ | grep -v " \.\.$" | sort)
  expect_run "$kind under the name" 1 "$LOGS/refused.txt" -- chess part1.tga part2.tga
  [ "$(ls -la --time-style=+ | grep -v " \.\.$" | sort)" = "$listing" ] || fail "$kind under the name: the directory changed"
  [ "$(cat target.txt)" = elsewhere ] || fail "$kind under the name: the link's file changed"
  rm -r chess.TGA
done

# Two glues into one name at once, 100 times: the picture is always one run's whole picture.
make_band other1.tga 16 8 0 4 seed=7
make_band other2.tga 16 8 4 4 seed=8
{ header_of other1.tga; pixels_of other1.tga; pixels_of other2.tga; } > "$LOGS/other.tga"
for round in $(seq 100); do
  "$BANDCAT" chess part1.tga part2.tga > /dev/null & first=$!
  "$BANDCAT" chess other1.tga other2.tga > /dev/null & second=$!
  wait "$first" && wait "$second" || fail "two at once, round $round: a run failed"
  cmp -s chess.TGA "$LOGS/expected.tga" || cmp -s chess.TGA "$LOGS/other.tga" ||
    fail "two at once, round $round: the picture is neither run's"
done
[ "$(ls -A | tr '\n' ' ')" = "chess.TGA other1.tga other2.tga part1.tga part2.tga target.txt " ] ||
  fail "two at once: left $(ls -A | tr '\n' ' ')"
rm chess.TGA

# Planted while the glue runs (it stands still on a full pipe): refused at the rename, the
# planted link untouched, nothing left behind.
make_band long.tga 1 30000 0 30000
mkfifo console
"$BANDCAT" chess long.tga > console &
pid=$!
exec 3< console
sleep 0.3
ln -s target.txt chess.TGA
cat <&3 > "$LOGS/planted.txt"
status=0
wait "$pid" || status=$?
exec 3<&-
rm console
[ "$status" = 1 ] || fail "planted link: status $status, expected 1"
[ "$(tail -n 1 "$LOGS/planted.txt")" = "ERROR - Couldn't create file chess.TGA" ] ||
  fail "planted link: last line '$(tail -n 1 "$LOGS/planted.txt" | cat -v | tail -c 80)'"
[ "$(readlink chess.TGA)" = target.txt ] && [ "$(cat target.txt)" = elsewhere ] ||
  fail "planted link: the link or its file changed"
expected_files="chess.TGA long.tga other1.tga other2.tga part1.tga part2.tga target.txt "
[ "$(ls -A | tr '\n' ' ')" = "$expected_files" ] || fail "planted link: left $(ls -A | tr '\n' ' ')"

finish
