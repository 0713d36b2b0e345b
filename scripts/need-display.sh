# shellcheck shell=bash
# Sourced by the scripts that open the window: without a display, Qt would end
# in "could not connect to display ... Aborted" after the build, so this says
# so at once, in one line, with the ways on.
# usage: need_display SCRIPT WAY_ON   (WAY_ON: what works without a display)
need_display() {
  if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "$1: no display here (DISPLAY and WAYLAND_DISPLAY are unset): run it in a desktop session or over" \
      "ssh -X; without a display, $2." >&2
    exit 1
  fi
}
