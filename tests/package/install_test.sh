#!/usr/bin/env bash
# ctest-labels: slow;package
# ctest-run-serial
# The Debian package as a user meets it: made by the documented command, installed with
# apt-get (so that its dependencies come too), every program run from /usr/bin and every page
# read with man, then removed again whatever happens. It runs alone: while it is installed,
# its programs are on the PATH that other tests would search.
set -euo pipefail
: "${BINARY_DIR:?the build directory}" "${SOURCE_DIR:?the repository}"
: "${BANDFARM_VERSION:?the project version}"

package=bandfarm
work=$(mktemp -d)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
installed() { dpkg-query -W -f '${Status}' "$package" 2> /dev/null | grep -q 'install ok installed'; }
apt() { DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=300 "$@"; }

# One run at a time on this machine, also from other build trees: RUN_SERIAL holds only
# within one ctest.
exec 9> /tmp/bandfarm-package-test.lock
flock -w 900 9 || { echo "FAIL: another package test holds the lock"; exit 1; }

# An installed package that this test did not put there is not the test's to remove.
if installed; then
  echo "FAIL: $package is installed already; remove it before running this test"
  exit 1
fi
# Minimal images tell dpkg to drop every manual page; the pages could not be read then.
if grep -rqs '^path-exclude[= ]*/usr/share/man' /etc/dpkg/dpkg.cfg.d/; then
  echo "FAIL: dpkg is told to leave out /usr/share/man (/etc/dpkg/dpkg.cfg.d/)"
  exit 1
fi
cleanup() {
  cd /
  if installed; then apt purge "$package" > "$work/purge.log" 2>&1 || cat "$work/purge.log"; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The documented command.
cmake --build "$BINARY_DIR" --target package > "$work/package.log" 2>&1 ||
  { cat "$work/package.log"; exit 1; }
deb="$BINARY_DIR/${package}_${BANDFARM_VERSION}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "FAIL: no $deb"; exit 1; }

# Every shared library that a packaged program loads comes from a package it depends on (the
# C++ runtime is linked in, so that is libc alone today).
depends=$(dpkg-deb -f "$deb" Depends)
grep -q libc6 <<< "$depends" || fail "Depends lacks libc6: $depends"
unpacked="$work/unpacked"
dpkg-deb -x "$deb" "$unpacked"
for program in "$unpacked"/usr/bin/*; do
  for library in $(objdump -p "$program" | awk '/NEEDED/ { print $2 }'); do
    owner=$(dpkg -S "*/$library" 2> /dev/null | grep -m 1 ":$(dpkg --print-architecture): " |
      cut -d: -f1)
    [ -n "$owner" ] || { fail "$(basename "$program"): no package holds $library"; continue; }
    grep -q "\b$owner\b" <<< "$depends" ||
      fail "$(basename "$program") loads $library of $owner, which Depends lacks: $depends"
  done
done
[ "$(dpkg-deb -f "$deb" Recommends)" = povray ] || fail "povray is not recommended"

cp "$deb" "$work/"
(cd "$work" && apt install "./$(basename "$deb")") > "$work/install.log" 2>&1 ||
  { cat "$work/install.log"; exit 1; }
installed || { echo "FAIL: apt-get did not install $package"; exit 1; }

mapfile -t programs < <(dpkg -L "$package" | sed -n 's|^/usr/bin/||p' | sort)
expected=(bandcat bandjobs)
for program in bandrender bandrun; do
  if [ -n "$(printenv "${program^^}")" ]; then expected+=("$program"); fi
done
[ "${programs[*]}" = "$(printf '%s\n' "${expected[@]}" | sort | xargs)" ] ||
  fail "the package holds ${programs[*]}, expected ${expected[*]}"

mkdir "$work/run"
cd "$work/run"
for program in "${programs[@]}"; do
  [ "$(command -v "$program")" = "/usr/bin/$program" ] || fail "$program is not found in /usr/bin"
  [ "$("/usr/bin/$program" --version)" = "$program $BANDFARM_VERSION" ] ||
    fail "$program --version"
  "/usr/bin/$program" --help < /dev/null > help.txt 2>&1 || fail "$program --help: status $?"
  [ -s help.txt ] || fail "$program --help: no text"
  [ "$(man -w "$program")" = "/usr/share/man/man1/$program.1.gz" ] || fail "$program: no page"
  page=$(MANWIDTH=80 MANPAGER=cat man -E UTF-8 "$program" 2> "$work/man.err") ||
    fail "$program: man failed"
  grep -q -E "^ +$program +- " <<< "$page" || fail "$program: the page has no NAME line"
  [ ! -s "$work/man.err" ] || fail "$program: man said $(cat "$work/man.err")"
  rm -f help.txt
done

# A tiny job of each program, as installed.
printf '32\n24\n2\n' | /usr/bin/bandjobs chess > /dev/null 2>&1 || fail "bandjobs: status $?"
for file in part1.bat part2.bat glue.bat; do [ -s "$file" ] || fail "bandjobs wrote no $file"; done

/usr/bin/python3 "$SOURCE_DIR/tests/bandcat/make_band.py" band1.tga 8 4 0 2
/usr/bin/python3 "$SOURCE_DIR/tests/bandcat/make_band.py" band2.tga 8 4 2 2
/usr/bin/bandcat glued band1.tga band2.tga > /dev/null || fail "bandcat: status $?"
{ head -c 18 band1.tga; tail -c +19 band1.tga; tail -c +19 band2.tga; } > expected.tga
cmp -s expected.tga glued.TGA || fail "bandcat: the picture is not the two bands"

if [[ " ${programs[*]} " == *" bandrender "* ]]; then
  cp "$SOURCE_DIR/samples/chess.pov" .
  /usr/bin/bandrender povray -w32 -h24 -ichess.pov -opart1.tga -s0 -e12 > render.log 2>&1 ||
    fail "bandrender: status $? ($(tail -3 render.log))"
  [ "$(stat -c %s part1.tga 2> /dev/null)" = $((18 + 32 * 12 * 3)) ] ||
    fail "bandrender: part1.tga is not a band of 12 rows"
fi

if [[ " ${programs[*]} " == *" bandrun "* ]]; then
  # The glue of a job whose bands are there: bandrun finds the installed bandcat.
  mkdir glue && cd glue
  printf '8\n4\n2\n' | /usr/bin/bandjobs chess > /dev/null 2>&1 || fail "bandjobs for the glue: $?"
  cp ../band1.tga part1.tga && cp ../band2.tga part2.tga && touch TGA1DONE.FLG TGA2DONE.FLG
  /usr/bin/bandrun glue --timeout 5 > glue.log 2>&1 || fail "bandrun glue: status $? ($(tail -3 glue.log))"
  cmp -s ../expected.tga chess.TGA || fail "bandrun glue: chess.TGA is not the two bands"
  cd ..
fi

if [[ " ${programs[*]} " == *" bandrun "* && " ${programs[*]} " == *" bandrender "* ]]; then
  mkdir job && cp "$SOURCE_DIR/samples/chess.pov" job/ && cd job
  printf '32\n24\n3\n' | /usr/bin/bandjobs chess bandrender povray > /dev/null 2>&1 ||
    fail "bandjobs for bandrun: status $?"
  /usr/bin/bandrun local > run.log 2>&1 || fail "bandrun local: status $? ($(tail -3 run.log))"
  [ "$(stat -c %s chess.TGA 2> /dev/null)" = $((18 + 32 * 24 * 3)) ] ||
    fail "bandrun local: no whole chess.TGA"
  cd ..
fi

# Removed again: the programs and the pages go with it.
cd /
apt purge "$package" > "$work/purge.log" 2>&1 || { cat "$work/purge.log"; fail "purge failed"; }
for program in "${programs[@]}"; do
  [ ! -e "/usr/bin/$program" ] || fail "/usr/bin/$program stays after the purge"
  [ ! -e "/usr/share/man/man1/$program.1.gz" ] || fail "$program's page stays after the purge"
done

[ "$failures" -eq 0 ] && echo "all passed"
exit "$failures"
