# Where rows land: a shifted single band, a short band, a narrower band, later bands winning.
source "$SOURCE_DIR/tests/bandcat/glue_lib.sh"

black_rows() { head -c $(( $1 * $2 * 3 )) /dev/zero; }

# A single band from row 120 of 240: rows 0-119 black, the rest from the band; the picture is
# written and said to be incomplete (status 2).
make_band shifted.tga 320 240 120 120
{ banner; created single.TGA 320 240; glued shifted.tga 120 239; missing 0 119; } > expected.txt
expect_run "single shifted band" 2 expected.txt -- single shifted.tga
{ header_of shifted.tga; black_rows 320 120; pixels_of shifted.tga; } > expected.tga
same_bytes "single shifted band" expected.tga single.TGA

# A band that holds 5 of its 20 rows (a renderer that died): those are copied, the rest stays
# black, the warning names the band before the gap, status 2; its last progress number is the
# first row not found.
make_band top.tga 64 40 0 20
make_band short.tga 64 40 20 5
{ banner; created short_out.TGA 64 40; glued top.tga 0 20; glued short.tga 20 25
  missing 25 39 short.tga; } > expected.txt
expect_run "short band" 2 expected.txt -- short_out top.tga short.tga
{ header_of top.tga; pixels_of top.tga; pixels_of short.tga; black_rows 64 15; } > expected.tga
same_bytes "short band" expected.tga short_out.TGA

# A last row holding only part of its pixels stays black.
make_band partial.tga 64 40 20 2 extra=100
expect_run "partial last row" 2 "" -- partial_out top.tga partial.tga
last_line_is "partial last row" "$(missing 22 39 partial.tga)"
{ header_of top.tga; pixels_of top.tga; head -c $((2 * 64 * 3)) <(pixels_of partial.tga)
  black_rows 64 18; } > expected.tga
same_bytes "partial last row" expected.tga partial_out.TGA

# A narrower band fills the left of each of its own rows; the rest of those rows stays black.
make_band wide.tga 6 4 0 1
make_band narrow.tga 4 4 1 3
expect_run "narrower band" 0 "" -- narrow_out wide.tga narrow.tga
/usr/bin/python3 - narrow.tga > expected.tga <<'PY'
import sys
wide = open("wide.tga", "rb").read()
narrow = open(sys.argv[1], "rb").read()
out = bytearray(wide[:10] + b"\0\0" + wide[12:18] + wide[18:18 + 18])
for k in range(3):
    out += narrow[18 + 12 * k:18 + 12 * (k + 1)] + bytes(6)
sys.stdout.buffer.write(out)
PY
same_bytes "narrower band" expected.tga narrow_out.TGA

# Rows above the canvas (a negative start row) are read and dropped.
make_band above.tga 6 2 -2 4
expect_run "rows above the canvas" 2 "" -- above_out wide.tga above.tga
last_line_is "rows above the canvas" "$(missing 2 3 above.tga)"
{ header_of wide.tga; tail -c $((2 * 6 * 3)) above.tga; black_rows 6 2; } > expected.tga
same_bytes "rows above the canvas" expected.tga above_out.TGA

# Overlapping bands: the one named later keeps the rows.
make_band early.tga 6 4 0 4
make_band late.tga 6 4 1 2 seed=9
expect_run "overlap" 0 "" -- overlap early.tga late.tga
{ header_of early.tga; head -c 18 <(pixels_of early.tga); pixels_of late.tga
  tail -c 18 early.tga; } > expected.tga
same_bytes "overlap" expected.tga overlap.TGA

# Rows long enough to be read straight into the row buffer: the same rules hold.
make_band long_top.tga 1500 8 0 3
make_band long_rest.tga 1500 8 3 2 extra=2000
expect_run "long rows" 2 "" -- long long_top.tga long_rest.tga
last_line_is "long rows" "$(missing 5 7 long_rest.tga)"
{ header_of long_top.tga; pixels_of long_top.tga; head -c $((2 * 1500 * 3)) <(pixels_of long_rest.tga)
  black_rows 1500 3; } > expected.tga
same_bytes "long rows" expected.tga long.TGA

# Gaps between bands and at the top, each on its own line, in canvas order.
make_band g1.tga 4 10 2 2
make_band g2.tga 4 10 6 1
make_band g3.tga 4 10 8 2
{ banner; created gaps.TGA 4 10; glued g3.tga 8 9; glued g1.tga 2 4; glued g2.tga 6 7
  missing 0 1; missing 4 5 g1.tga; missing 7 7 g2.tga; } > expected.txt
expect_run "gaps" 2 expected.txt -- gaps g3.tga g1.tga g2.tga

finish
