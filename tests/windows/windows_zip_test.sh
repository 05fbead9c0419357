#!/usr/bin/env bash
# ctest-labels: slow;wine;povray
# The Windows zip as a user gets it: its name carries the version; it holds the stripped
# programs, README.txt in CR LF lines and the sample scene, nothing else; a failure address of
# its bandjobs.exe names, through the debug file kept beside the zip, the source line that the
# build's own bandjobs.exe names. Then the job of README.txt runs from the unpacked folder on a
# drive M:, as it stands, in Wine's cmd: the command as README.txt writes it, each part in its
# own cmd, the last one's glue.bat waiting for the others; POV-Ray for Windows on the PATH is a
# stand-in (pvengine64.exe) that runs the Linux POV-Ray. The picture must equal POV-Ray's own.
set -euo pipefail

: "${WINDOWS_ZIP:?}" "${WINDOWS_DEBUG:?}" "${BANDJOBS:?}" "${POVRAY_STUB:?}" "${WINE_RUN:?}"
: "${BINARY_DIR:?}" "${SOURCE_DIR:?}" "${BANDFARM_VERSION:?}"
source "$(dirname "$0")/../support/test_lib.sh"
source "$(dirname "$0")/../support/cmd_job.sh"
objdump=x86_64-w64-mingw32-objdump
addr2line=x86_64-w64-mingw32-addr2line
programs=(bandcat.exe bandjobs.exe bandrender.exe)

name="bandfarm-$BANDFARM_VERSION-windows-x64"
[ "$(basename "$WINDOWS_ZIP")" = "$name.zip" ] || fail "the zip is named $(basename "$WINDOWS_ZIP")"

share="$scratch/share"
mkdir -p "$share"
(cd "$share" && cmake -E tar xf "$WINDOWS_ZIP") || give_up "the zip does not unpack"
folder="$share/$name"

expected=$(printf '%s\n' "$name/" "$name/README.txt" "$name/chess.pov" "${programs[@]/#/$name/}" |
  sort)
listed=$(cmake -E tar tf "$WINDOWS_ZIP" | sort)
[ "$listed" = "$expected" ] || fail "the zip holds:"$'\n'"$listed"

# Debug sections by name, as objdump -h lists them.
debug_sections() { "$objdump" -h "$1" | awk '$2 ~ /^\.debug/ { print $2 }'; }
for program in "${programs[@]}"; do
  [ -z "$(debug_sections "$folder/$program")" ] || fail "$program has debug sections"
  debug_sections "$WINDOWS_DEBUG/$program.debug" | grep -q -x '\.debug_info' ||
    fail "$program.debug has no .debug_info"
done

readme="$folder/README.txt"
[ -s "$readme" ] || fail "README.txt is empty"
LC_ALL=C grep -q -v $'\r$' "$readme" && fail "README.txt has a line that does not end in CR LF"
LC_ALL=C grep -q $'\r.' "$readme" && fail "README.txt has a CR inside a line"
[ "$(tail -c 2 "$readme" | od -An -tx1 | tr -d ' ')" = 0d0a ] ||
  fail "README.txt's last line does not end in CR LF"
grep -q "^Bandfarm $BANDFARM_VERSION " "$readme" || fail "README.txt does not name the version"
cmp -s "$folder/chess.pov" "$SOURCE_DIR/samples/chess.pov" || fail "chess.pov is not the sample scene"

# A failure report's address: the offset from the image base, in two groups of four hex digits.
mkdir -p "$scratch/failing"
report=$(cd "$scratch/failing" && printf '160\n120\n2\n' |
  GLUE='missing\' "$WINE_RUN" "$folder/bandjobs.exe" chess | tr -d '\r' | tail -1 || true)
if [[ "$report" =~ at\ address\ ([0-9A-F]{4}):([0-9A-F]{4})$ ]]; then
  image_base=$("$objdump" -p "$folder/bandjobs.exe" | awk '$1 == "ImageBase" { print $2 }')
  address=$(printf '0x%X' $((0x$image_base + 0x${BASH_REMATCH[1]}${BASH_REMATCH[2]})))
  kept=$("$addr2line" -e "$WINDOWS_DEBUG/bandjobs.exe.debug" "$address")
  built=$("$addr2line" -e "$BANDJOBS" "$address")
  [[ "$kept" == "$SOURCE_DIR"/bandjobs/*.cc:[1-9]* ]] ||
    fail "the kept debug file gives $kept for $address"
  [ "$kept" = "$built" ] || fail "the kept debug file gives $kept, the build's bandjobs.exe $built"
  # The stripped program names its debug file, which addr2line finds beside it.
  mkdir -p "$scratch/beside"
  cp "$folder/bandjobs.exe" "$WINDOWS_DEBUG/bandjobs.exe.debug" "$scratch/beside/"
  linked=$("$addr2line" -e "$scratch/beside/bandjobs.exe" "$address")
  [ "$linked" = "$built" ] || fail "bandjobs.exe with its debug file beside it gives $linked"
else
  fail "no failure address in bandjobs.exe's report: $report"
fi

# README.txt's job, as it writes it, with its defaults in brackets (320, 200, 2 parts).
job_command=$(grep -a -m 1 '^ *bandjobs chess ' "$readme" | tr -d '\r' | sed 's/^ *//' || true)
[ -n "$job_command" ] || give_up "README.txt shows no bandjobs command"
mkdir -p "$scratch/renderer" "$scratch/logs"
cp "$POVRAY_STUB" "$scratch/renderer/pvengine64.exe"
export WINEPATH="Z:${scratch//\//\\}\\renderer"
drive_letter=m # N: is the whole-job test's, which may run at the same time
share_as_drive "$drive_letter" "$share"
windows_folder="$drive_letter:\\$name"
case="README.txt's job ($job_command)"
printf '\n\n\n' | "$WINE_RUN" cmd /c "cd /d $windows_folder && $job_command" \
  >"$scratch/logs/bandjobs.txt" 2>&1 || fail "$case: bandjobs: status $?"
[ -f "$folder/glue.bat" ] || give_up "$case: no glue.bat"
part_files=("$folder"/part?.bat)
run_parts "$case" "$scratch/logs" "$windows_folder" "${#part_files[@]}" "$folder/chess.TGA"
check_full_render "$case" "$folder/chess.TGA" "$SOURCE_DIR/samples/chess.pov" 320 200
flags=$(compgen -G "$folder/*.[Ff][Ll][Gg]" || true)
[ -z "$flags" ] || fail "$case: flag files left: $flags"

finish_tests
