# ctest-labels: slow;povray
# Real renders: POV-Ray renders the sample scene whole and band by band (+sr/+er); each band's
# rows are cut out as the band image of a part, and the glued picture equals the full render
# over its header and rows.
source "$SOURCE_DIR/tests/bandcat/glue_lib.sh"

width=96 height=73
scene="$SOURCE_DIR/samples/chess.pov"
render() { povray -d +ft +w$width +h$height +I"$scene" "$@" > /dev/null 2>&1; }

render +Ofull.tga
bands=(0:25 25:50 50:73)
names=()
for ((n = 1; n <= ${#bands[@]}; n++)); do
  band=${bands[n - 1]} start=${band%:*} end=${band#*:}
  render +sr$((start + 1)) +er"$end" +Orender$n.tga
  /usr/bin/python3 "$SOURCE_DIR/tests/support/cut_bands.py" render$n.tga "$start" "$end" part$n.tga
  names+=(part$n.tga)
done

expect_run "render" 0 "" -- chess "${names[@]}"
head -c $((18 + width * height * 3)) full.tga > expected.tga
same_bytes "render" expected.tga chess.TGA

# The bands really are partial renders: each leaves the other rows black.
cmp -s render1.tga full.tga && fail "render: a band render holds the whole picture"

finish
