#!/bin/sh
# Test support: a stand-in for bandrender that holds its render until the file named by
# HELD_RENDER_RELEASE exists (a minute at most), then runs the real bandrender, named by
# HELD_RENDER_BANDRENDER, with its arguments. Copied into a test's directory as "bandrender",
# so that bandrun runs a render line that names it as it stands.
: "${HELD_RENDER_RELEASE:?}" "${HELD_RENDER_BANDRENDER:?}"
deadline=$(($(date +%s) + 60))
while [ ! -e "$HELD_RENDER_RELEASE" ] && [ "$(date +%s)" -lt "$deadline" ]; do
  sleep 0.05
done
exec "$HELD_RENDER_BANDRENDER" "$@"
