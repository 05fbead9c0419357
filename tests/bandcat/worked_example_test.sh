# Two bands of a 320 x 240 job glued as the glue batch file calls it, then in the other order.
source "$SOURCE_DIR/tests/bandcat/glue_lib.sh"

make_band part1.tga 320 240 0 120
make_band part2.tga 320 240 120 120 xorigin=5

{ banner
  printf 'Creating Output file = chess.TGA\n\nImage  X  resolution = 320\nImage  Y  resolution = 240\n\n'
  printf 'Glueing File:  part1.tga\tto line:   0'; progress 0 120; printf '\n'
  printf 'Glueing File:  part2.tga\tto line:   120'; progress 120 239; printf '\n'
} > expected_console.txt
{ header_of part1.tga; pixels_of part1.tga; pixels_of part2.tga; } > expected.tga

expect_run "worked example" 0 expected_console.txt -- chess part1.tga part2.tga
same_bytes "worked example" expected.tga chess.TGA
[ "$(stat -c %s chess.TGA)" = 230418 ] || fail "worked example: picture is not 230418 bytes"
no_leftovers "worked example"

# The other order: the same rows, the header now from part2.tga with its y-origin zeroed.
{ header_of part2.tga; pixels_of part1.tga; pixels_of part2.tga; } > expected_other.tga
expect_run "other order" 0 "" -- other part2.tga part1.tga
same_bytes "other order" expected_other.tga other.TGA
cmp -s <(tail -c +19 chess.TGA) <(tail -c +19 other.TGA) || fail "other order: rows differ"

finish
