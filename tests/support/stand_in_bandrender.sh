#!/bin/sh
# Test support: a stand-in for bandrender, to force a slow or a failing part. Copied into a
# test's directory as "bandrender", so that bandrun runs a render line that names it as it
# stands. Each start appends a line to $STAND_IN_STARTS (when set). With STAND_IN_FAIL_FIRST
# set, the first start (no line in $STAND_IN_STARTS before it) ends with status 1. With
# STAND_IN_RELEASE set, it waits until that file exists (a minute at most). Then it runs the
# real bandrender, $STAND_IN_BANDRENDER, with its arguments.
: "${STAND_IN_BANDRENDER:?}"
if [ -n "${STAND_IN_STARTS:-}" ]; then
  earlier=$(cat "$STAND_IN_STARTS" 2> /dev/null | wc -l)
  echo "$$" >> "$STAND_IN_STARTS"
  [ -n "${STAND_IN_FAIL_FIRST:-}" ] && [ "$earlier" = 0 ] && exit 1
fi
if [ -n "${STAND_IN_RELEASE:-}" ]; then
  deadline=$(($(date +%s) + 60))
  while [ ! -e "$STAND_IN_RELEASE" ] && [ "$(date +%s)" -lt "$deadline" ]; do
    sleep 0.05
  done
fi
exec "$STAND_IN_BANDRENDER" "$@"
