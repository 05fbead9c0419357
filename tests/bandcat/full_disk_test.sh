# A full disk for real (a small tmpfs) and a file-size limit: the black canvas reports it before
# any band is copied, and nothing stays behind. Needs root for the mount.
source "$SOURCE_DIR/tests/bandcat/glue_lib.sh"

disk="$WORK/disk"
mkdir "$disk"
mount -t tmpfs -o size=64k tmpfs "$disk" || { echo "FAIL: cannot mount a tmpfs (root needed)" >&2; exit 1; }
trap 'cd /; umount "$disk"; rm -rf "$WORK" "$LOGS"' EXIT

make_band part1.tga 320 240 0 120
make_band part2.tga 320 240 120 120

cd "$disk"
{ banner; created chess.TGA 320 240
  printf "ERROR - Couldn't create file chess.TGA - out of disk space?\n"; } > "$WORK/expected.txt"
expect_run "full disk" 1 "$WORK/expected.txt" -- chess ../part1.tga ../part2.tga
[ -z "$(ls -A "$disk")" ] || fail "full disk: left $(ls -A "$disk")"

printf 'older picture' > chess.TGA
expect_run "full disk, older picture" 1 "$WORK/expected.txt" -- chess ../part1.tga ../part2.tga
[ "$(ls -A "$disk")" = chess.TGA ] && [ "$(cat chess.TGA)" = 'older picture' ] ||
  fail "full disk: the older picture did not stay alone"
rm chess.TGA

# What fits is glued on the same small disk.
make_band "$WORK/small.tga" 32 24 0 24
expect_run "fits" 0 "" -- small "$WORK/small.tga"
{ header_of "$WORK/small.tga"; pixels_of "$WORK/small.tga"; } > "$WORK/expected.tga"
same_bytes "fits" "$WORK/expected.tga" small.TGA
cd "$WORK"

# A file-size limit fails the reservation (EFBIG) instead of ending the process by signal.
mkdir limited && cd limited
{ banner; created chess.TGA 320 240
  printf "ERROR - Couldn't create file chess.TGA - out of disk space?\n"; } > "$WORK/expected.txt"
status=0
( ulimit -f 100; exec "$BANDCAT" chess ../part1.tga ../part2.tga > console.txt ) || status=$?
[ "$status" = 1 ] || fail "file-size limit: exit status $status, expected 1"
same_bytes "file-size limit" "$WORK/expected.txt" console.txt
rm console.txt
[ -z "$(ls -A)" ] || fail "file-size limit: left $(ls -A)"
cd "$WORK"

finish
