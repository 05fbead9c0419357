# ctest-labels: slow;povray
# Real renders: POV-Ray renders the sample scene whole, and bandrender has it render each band
# and leaves the band image of a part; the glued picture equals the full render over its header
# and rows.
source "$SOURCE_DIR/tests/bandcat/glue_lib.sh"

width=96 height=73
scene="$SOURCE_DIR/samples/chess.pov"
render() { povray -d +ft +w$width +h$height +I"$scene" "$@" > /dev/null 2>&1; }

render +Ofull.tga
bands=(0:25 25:50 50:73)
names=()
for ((n = 1; n <= ${#bands[@]}; n++)); do
  band=${bands[n - 1]} start=${band%:*} end=${band#*:}
  "${BANDRENDER:?}" povray -w$width -h$height -i"$scene" -opart$n.tga -s"$start" -e"$end" \
    > /dev/null 2>&1 || fail "render: bandrender failed on rows $start to $end"
  names+=(part$n.tga)
done

expect_run "render" 0 "" -- chess "${names[@]}"
head -c $((18 + width * height * 3)) full.tga > expected.tga
same_bytes "render" expected.tga chess.TGA

# The band images really hold their bands alone.
[ "$(stat -c %s part1.tga)" -eq $((18 + width * 25 * 3)) ] || fail "render: part1.tga holds more than its band"

finish
