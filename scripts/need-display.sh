# shellcheck shell=bash
# Sourced by the scripts that open the window: without a display, Qt would end
# in "could not connect to display ... Aborted" after the build, so this says
# so at once, in one line, with the ways on.
need_display() {
  if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "$1: no display here (DISPLAY and WAYLAND_DISPLAY are unset): run it in a desktop session or over" \
      "ssh -X; without a display, bash scripts/cli-session.sh offers the command line against simulated controllers." >&2
    exit 1
  fi
}
