#!/usr/bin/env bash
# with-display.sh [--screen WIDTHxHEIGHT] COMMAND [ARGS...]: runs COMMAND on a virtual display of
# its own and ends the display afterwards. Window tests run through it one display each, so they
# can run side by side without seeing each other's windows. The server picks a free display number
# itself (-displayfd), so any number of these can start at once without racing for one.
# --screen: the display's size (default 1600x1200), for the tests of small screens.
set -uo pipefail

screen=1600x1200
while [ $# -gt 0 ]; do
  case "$1" in
    --screen) screen=$2; shift 2 ;;
    *) break ;;
  esac
done

dir=$(mktemp -d "${TMPDIR:-/tmp}/tlv-display.XXXXXX") || exit 2
mkfifo "$dir/number"
# -terminate: a display whose last client leaves ends by itself, should this script be killed.
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -terminate 3>"$dir/number" >"$dir/log" 2>&1 &
server=$!
number=""
# A guard against a server that never starts; a loaded machine may take seconds.
read -r -t 120 number <"$dir/number"
if [ -z "$number" ]; then
  echo "with-display: the virtual display did not start:" >&2
  cat "$dir/log" >&2
  kill "$server" 2>/dev/null
  rm -rf "$dir"
  exit 2
fi

DISPLAY=":$number" "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$dir"
exit "$status"
