#!/bin/sh
# The copy floor: the picture's bytes copied into a file whose space is allocated first, in
# 1 MiB blocks at 1 MiB offsets, as fast as the page cache takes a file of that size. bandcat
# must come close to it while it also reads nine band files and places their rows.
#
#   copy_floor.sh SOURCE TARGET LENGTH
set -e
fallocate -l "$3" "$2"
exec dd if="$1" of="$2" bs=1M conv=notrunc status=none
