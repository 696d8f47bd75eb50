#!/usr/bin/env bash
# with-display.sh [--screen WIDTHxHEIGHT] [--churn PROGRAM] COMMAND [ARGS...]: runs COMMAND on a
# virtual display of its own and ends the display afterwards. Window tests run through it one
# display each, so they can run side by side without seeing each other's windows. The server
# picks a free display number itself (-displayfd), so any number of these can start at once
# without racing for one.
#   --screen WIDTHxHEIGHT  the display's size (default 1600x1200), for the tests of small screens.
#   --churn PROGRAM  runs PROGRAM (the tests' window churn client, tlv_window_churn in the
#                    build's tests/support) on the display for COMMAND's whole life, so that
#                    windows come and go while COMMAND searches them. TLV_DISPLAY_CHURN=PROGRAM
#                    in the environment does the same (for a whole ctest run).
set -uo pipefail

screen=1600x1200
churn=${TLV_DISPLAY_CHURN:-}
while (($#)); do
  case $1 in
    --screen)
      (($# >= 2)) || { echo "with-display: --screen needs WIDTHxHEIGHT" >&2; exit 2; }
      screen=$2
      shift 2
      ;;
    --churn)
      (($# >= 2)) || { echo "with-display: --churn needs the churn client's path" >&2; exit 2; }
      churn=$2
      shift 2
      ;;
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

churner=""
if [ -n "$churn" ]; then
  mkfifo "$dir/churning"
  DISPLAY=":$number" "$churn" >"$dir/churning" 2>"$dir/churn.log" &
  churner=$!
  # COMMAND starts once windows come and go.
  said=""
  read -r -t 120 said <"$dir/churning"
  if [ "$said" != churning ]; then
    echo "with-display: the churn client $churn did not start:" >&2
    cat "$dir/churn.log" >&2
    kill "$churner" "$server" 2>/dev/null
    rm -rf "$dir"
    exit 2
  fi
fi

DISPLAY=":$number" "$@"
status=$?
if [ -n "$churner" ]; then
  kill "$churner" 2>/dev/null
  wait "$churner" 2>/dev/null
fi
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$dir"
exit "$status"
