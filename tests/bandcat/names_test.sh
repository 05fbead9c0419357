# The command line: the usage line, the default extension, any number of names.
source "$SOURCE_DIR/tests/bandcat/glue_lib.sh"

# Without an input name: banner, usage with the program's own path, status 1, nothing made.
{ banner; printf 'Usage: %s OutFile[.TGA] InFile[.TGA] [InFile[.TGA]] ... \n\n' "$BANDCAT"; } > usage.txt
expect_run "no arguments" 1 usage.txt --
expect_run "output name alone" 1 usage.txt -- chess
[ -z "$(ls -A | grep -v -e usage.txt)" ] || fail "usage: a file was made"

# Which names get ".TGA": only those without a dot anywhere, a parent-directory prefix included.
make_band PART1.TGA 8 4 0 1
make_band PART2. 8 4 1 1
make_band scene.pic 8 4 2 1
make_band part4 8 4 3 1
{ banner; created chess.TGA 8 4; glued PART1.TGA 0 1; glued PART2. 1 2; glued scene.pic 2 3
  missing 3 3 scene.pic; } > expected.txt
expect_run "default extension" 2 expected.txt -- chess PART1 PART2. scene.pic
{ header_of PART1.TGA; for f in PART1.TGA PART2. scene.pic; do pixels_of "$f"; done
  head -c 24 /dev/zero; } > expected.tga
same_bytes "default extension" expected.tga chess.TGA
mkdir sub && cd sub
{ banner; created up.TGA 8 4; glued ../part4 3 3; missing 0 2; } > ../expected.txt
expect_run "parent-directory prefix" 2 ../expected.txt -- up ../part4
cd ..
[ -e sub/up.TGA ] || fail "parent-directory prefix: no picture"

# An output name with a dot stays as typed.
expect_run "output with a dot" 2 "" -- picture.out PART1
[ -e picture.out ] || fail "output with a dot: picture.out missing"

# POV-Ray on Linux writes ".tga": a name completed with ".TGA" that does not exist takes the
# file whose name differs only in case, and the messages name the file opened. A name typed
# with its extension is used as typed, and the output name is created as given.
mkdir lower && cd lower
make_band band1.tga 8 2 0 1
make_band Band2.Tga 8 2 1 1
make_band out.tga 1 1 0 1
{ banner; created out.TGA 8 2; glued band1.tga 0 1; glued Band2.Tga 1 1; } > ../expected.txt
expect_run "case of the extension" 0 ../expected.txt -- out band1 band2
{ header_of band1.tga; pixels_of band1.tga; pixels_of Band2.Tga; } > ../expected.tga
same_bytes "case of the extension" ../expected.tga out.TGA
[ "$(ls -A | tr '\n' ' ')" = "Band2.Tga band1.tga out.TGA out.tga " ] ||
  fail "case of the extension: files $(ls -A | tr '\n' ' ')"
{ banner; printf "ERROR - Couldn't open file band1.TGA[.TGA]\n"; } > ../expected.txt
expect_run "extension typed" 1 ../expected.txt -- typed band1.TGA
{ banner; created mixed.TGA 8 2; glued band1.tga 0 1
  printf "ERROR - Couldn't open file band2.TGA\n"; } > ../expected.txt
expect_run "extension typed later" 1 ../expected.txt -- mixed band1 band2.TGA
cd ..

# Thirty bands, one row each, in argument order; long names.
long=$(printf 'band%.0s' {1..40})
names=()
for ((i = 0; i < 30; i++)); do make_band "${long}_$i.tga" 16 30 "$i" 1; names+=("${long}_$i.tga"); done
expect_run "thirty names" 0 "" -- many "${names[@]}"
{ header_of "${names[0]}"; for f in "${names[@]}"; do pixels_of "$f"; done; } > expected_many.tga
same_bytes "thirty names" expected_many.tga many.TGA

finish
