# Standard output a pipe that nobody reads: the picture is still glued and complete.
source "$SOURCE_DIR/tests/bandcat/glue_lib.sh"

make_band part1.tga 64 2000 0 1000
make_band part2.tga 64 2000 1000 1000
status=$(/usr/bin/python3 - "$BANDCAT" <<'PY'
import os, subprocess, sys
reader, writer = os.pipe()
os.close(reader)
done = subprocess.run([sys.argv[1], "chess", "part1.tga", "part2.tga"], stdout=writer)
print(done.returncode)
PY
)
[ "$status" = 0 ] || fail "closed output: exit status $status, expected 0"
{ header_of part1.tga; pixels_of part1.tga; pixels_of part2.tga; } > expected.tga
same_bytes "closed output" expected.tga chess.TGA

finish
