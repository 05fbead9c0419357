# Every failure: its message, status 1, no unfinished picture left, an older picture untouched.
source "$SOURCE_DIR/tests/bandcat/glue_lib.sh"

# Each case: name | setup (run in a fresh directory) | arguments | console text after the banner.
# Every directory holds part1.tga (rows 0-3 of 8) and part2.tga (rows 4-7), 5 pixels wide,
# and an older chess.TGA.
cases=(
  "missing first band | : | chess nothere part2.tga |
     printf \"ERROR - Couldn't open file nothere[.TGA]\n\""
  "canvas cannot be created | : | nodir/chess part1.tga |
     printf \"ERROR - Couldn't create file nodir/chess.TGA\n\""
  "missing band in the middle | : | chess part1.tga gone.tga part2.tga |
     created chess.TGA 5 8; glued part1.tga 0 4; printf \"ERROR - Couldn't open file gone.tga\n\""
  "band wider than the canvas | make_band wide.tga 6 8 4 4 | chess part1.tga wide.tga |
     created chess.TGA 5 8; glued part1.tga 0 4
     printf 'Glueing File:  wide.tga\tERROR - X res. of wide.tga (6) exceeds maximum (5)!\n'"
  "band higher than the canvas | make_band high.tga 5 9 4 4 | chess part1.tga high.tga |
     created chess.TGA 5 8; glued part1.tga 0 4
     printf 'Glueing File:  high.tga\tERROR - Y res. of high.tga (9) exceeds maximum (8)!\n'"
  "later band not 24-bit | make_band deep.tga 5 8 4 4 depth=32 | chess part1.tga deep.tga |
     created chess.TGA 5 8; glued part1.tga 0 4
     printf 'Glueing File:  deep.tga\tERROR - deep.tga is not an uncompressed 24-bit TGA image: 32 bits per pixel\n'"
  "later band with a colour map | make_band mapped.tga 5 8 4 4 cmap=1 type=1 | chess part1.tga mapped.tga |
     created chess.TGA 5 8; glued part1.tga 0 4
     printf 'Glueing File:  mapped.tga\tERROR - mapped.tga is not an uncompressed 24-bit TGA image: colour map type 1\n'"
  "later band of 0 bytes | : > empty.tga | chess part1.tga empty.tga |
     created chess.TGA 5 8; glued part1.tga 0 4
     printf 'Glueing File:  empty.tga\tERROR - empty.tga is not an uncompressed 24-bit TGA image: header cut short (0 of 18 bytes)\n'"
  "first band of 0 bytes | : > empty.tga | chess empty.tga part2.tga |
     printf 'Creating Output file = chess.TGA\n\nERROR - empty.tga is not an uncompressed 24-bit TGA image: header cut short (0 of 18 bytes)\n'"
  "first band with an image ID | make_band named.tga 5 8 0 4 id=3 | chess named.tga |
     printf 'Creating Output file = chess.TGA\n\nERROR - named.tga is not an uncompressed 24-bit TGA image: image ID of 3 bytes\n'"
  "first band compressed | make_band rle.tga 5 8 0 4 type=10 | chess rle.tga |
     printf 'Creating Output file = chess.TGA\n\nERROR - rle.tga is not an uncompressed 24-bit TGA image: image type 10\n'"
  "first band cut inside its header | make_band cut.tga 5 8 0 4 cut=14 | chess cut.tga |
     printf 'Creating Output file = chess.TGA\n\nERROR - cut.tga is not an uncompressed 24-bit TGA image: header cut short (14 of 18 bytes)\n'"
  "first band 0 wide | make_band thin.tga 0 8 0 4 | chess thin.tga |
     printf 'Creating Output file = chess.TGA\n\nERROR - X res. of thin.tga (0) is below minimum (1)!\n'"
  "first band of negative height | make_band flat.tga 5 -3 0 0 | chess flat.tga |
     printf 'Creating Output file = chess.TGA\n\nERROR - Y res. of flat.tga (-3) is below minimum (1)!\n'"
  "read error on the first band | mkdir dir.tga | chess dir.tga |
     printf \"Creating Output file = chess.TGA\n\nERROR - Couldn't read file dir.tga\n\""
  "read error on a later band | mkdir dir.tga | chess part1.tga dir.tga |
     created chess.TGA 5 8; glued part1.tga 0 4
     printf \"Glueing File:  dir.tga\tERROR - Couldn't read file dir.tga\n\""
  "output name taken by a directory | mkdir out.TGA | out part1.tga part2.tga |
     printf \"ERROR - Couldn't create file out.TGA\n\""
)

trim() { local s=$1; s=${s#"${s%%[![:space:]]*}"}; printf '%s' "${s%"${s##*[![:space:]]}"}"; }

for entry in "${cases[@]}"; do
  IFS='|' read -r name setup arguments expected <<< "$(printf '%s' "$entry" | tr '\n' '\037')"
  name=$(trim "$name"); setup=$(trim "$setup"); arguments=$(trim "$arguments")
  expected=$(printf '%s' "$expected" | tr '\037' '\n')
  mkdir "$WORK/case" && cd "$WORK/case"
  make_band part1.tga 5 8 0 4
  make_band part2.tga 5 8 4 4
  printf 'older picture' > chess.TGA
  eval "$setup"
  { banner; eval "$expected"; } > "$WORK/expected.txt"
  # shellcheck disable=SC2086  # the arguments are words
  expect_run "$name" 1 "$WORK/expected.txt" -- $arguments
  [ "$(cat chess.TGA)" = 'older picture' ] || fail "$name: the older picture was touched"
  no_leftovers "$name"
  [ ! -e out.TGA ] || [ -d out.TGA ] || fail "$name: out.TGA made"
  cd "$WORK" && rm -rf case
done

# A complete run replaces the older picture.
make_band part1.tga 5 8 0 8
printf 'older picture' > chess.TGA
expect_run "replacing" 0 "" -- chess part1.tga
{ header_of part1.tga; pixels_of part1.tga; } > expected.tga
same_bytes "replacing" expected.tga chess.TGA
no_leftovers "replacing"

finish
