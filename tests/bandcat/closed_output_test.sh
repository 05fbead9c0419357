# Messages that cannot reach standard output (a pipe whose reader has gone, a closed standard
# output) end the glue as a failure: status 1, no picture, an older picture untouched, and the
# picture file never takes the place of the closed output.
source "$SOURCE_DIR/tests/bandcat/glue_lib.sh"

make_band part1.tga 64 2000 0 1000
make_band part2.tga 64 2000 1000 1000
printf 'older picture' > chess.TGA

expect_lost_console() {  # case name, status
  [ "$2" = 1 ] || fail "$1: exit status $2, expected 1"
  [ "$(cat chess.TGA)" = 'older picture' ] || fail "$1: the older picture changed"
  ! compgen -G '.*-unfinished-*' >/dev/null || fail "$1: the unfinished picture stayed"
}

status=$(/usr/bin/python3 - "$BANDCAT" <<'PY'
import os, subprocess, sys
reader, writer = os.pipe()
os.close(reader)
done = subprocess.run([sys.argv[1], "chess", "part1.tga", "part2.tga"], stdout=writer)
print(done.returncode)
PY
)
expect_lost_console "closed pipe" "$status"

status=0
"$BANDCAT" chess part1.tga part2.tga >&- || status=$?
expect_lost_console "closed standard output" "$status"

finish
