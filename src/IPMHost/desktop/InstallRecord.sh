#!/usr/bin/env bash
# InstallRecord.sh begin PREFIX | end PREFIX STATE FILE...: the record of what the installs put
# in place in PREFIX, PREFIX/share/talvane/install-record.txt, which Uninstall.sh reads. CMake's
# install_manifest.txt lists only the last install's files, from one build, and no folder; the
# record keeps, across every install into PREFIX from any build: each file with its SHA-256 (the
# uninstall removes it only while it is as installed), each folder an install made (removed only
# when empty), and the desktop folder's mimeinfo.cache where the install's refresh made it.
#
# begin (the install's first step): notes, in a new file whose name it prints (STATE), which
# folders are there before anything is put in place: the first folder at or above PREFIX that
# is there, the folders of PREFIX where installs put files (two levels down, three in share, the
# icon theme's five), and whether the mimeinfo.cache is there.
# end (its last step): adds what this install put in place (the FILEs, from CMake's manifest)
# and the folders it made to the record, and removes STATE.
set -euo pipefail
header="# What the installs of talvane put in place under this prefix, for its uninstall (bash src/IPMHost/desktop/Uninstall.sh PREFIX)."
cache_rel=share/applications/mimeinfo.cache
record_rel=share/talvane/install-record.txt

usage() { echo "usage: $0 begin PREFIX | end PREFIX STATE FILE..." >&2; exit 2; }
(($# >= 2)) || usage
mode=$1
given=$2
prefix=$(realpath -m -- "$given")

# The folders where an install puts files that the begin step looks at, as patterns under
# PREFIX: a folder the install made elsewhere is not known as made, and stays at the uninstall.
in_reach() { [[ "$1" =~ ^([^/]+|[^/]+/[^/]+|share/[^/]+/[^/]+|share/icons/[^/]+/[^/]+(/[^/]+)?)$ ]]; }

if [ "$mode" = begin ]; then
  (($# == 2)) || usage
  state=$(mktemp "${TMPDIR:-/tmp}/talvane-install.XXXXXX")
  {
    above=$prefix
    until [ -d "$above" ]; do above=$(dirname -- "$above"); done
    printf 'above\t%s\0' "$above"
    shopt -s nullglob dotglob
    for folder in "$prefix"/*/ "$prefix"/*/*/ "$prefix"/share/*/*/ "$prefix"/share/icons/*/*/ "$prefix"/share/icons/*/*/*/; do
      printf 'folder\t%s\0' "${folder%/}"
    done
    if [ -e "$prefix/$cache_rel" ] || [ -L "$prefix/$cache_rel" ]; then printf 'cache\t\0'; fi
  } >"$state"
  echo "$state"
  exit 0
fi

[ "$mode" = end ] && (($# >= 3)) || usage
state=$3
shift 3
declare -A there=()
above=/
cache_there=false
if [ -n "$state" ] && [ -f "$state" ]; then
  while IFS= read -r -d '' item; do
    case ${item%%$'\t'*} in
      above) above=${item#*$'\t'} ;;
      folder) there[${item#*$'\t'}]=1 ;;
      cache) cache_there=true ;;
    esac
  done <"$state"
  rm -f -- "$state"
else
  # No begin step ran (an install of a part): the folders are not known as made.
  above=$prefix
  cache_there=true
fi

record="$prefix/$record_rel"
scratch=$(mktemp -d)
temp=""
cleanup() {
  [ -z "$temp" ] || rm -f -- "$temp"
  rm -rf -- "$scratch"
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM

# What earlier installs recorded: read only from a regular file of a record's size, opened
# without waiting or following a link, that begins with the record's header.
declare -A sums=()
declare -A made=()
made_cache=false
if [ -L "$record" ] || { [ -e "$record" ] && [ ! -f "$record" ]; }; then
  echo "$0: $record is no file: left as it is, and what this install put in place is recorded nowhere; its" \
       "uninstall will not know it." >&2
  exit 1
fi
if [ -f "$record" ]; then
  if (($(stat -c %s -- "$record") > 4194304)) ||
    ! dd if="$record" of="$scratch/old" iflag=nonblock,nofollow status=none 2>/dev/null ||
    [ "$(head -n 1 -- "$scratch/old")" != "$header" ]; then
    echo "$0: $record is no record of talvane's installs: left as it is, and what this install put in place" \
         "is recorded nowhere; its uninstall will not know it." >&2
    exit 1
  fi
  while IFS= read -r line; do
    case $line in
      "file "*) rest=${line#file }; sums[${rest#* }]=${rest%% *} ;;
      "folder "*) made[${line#folder }]=1 ;;
      "cache "*) made_cache=true ;;
    esac
  done < <(tail -n +2 -- "$scratch/old")
fi

# This install's files, each with its SHA-256 (a later install's wins), and their folders.
declare -A folders=()
for file in "$@"; do
  rel=${file#"$given"/}
  [ "$rel" != "$file" ] || rel=${file#"$prefix"/}
  [ "$rel" != "$file" ] && [ -f "$file" ] && [ ! -L "$file" ] || continue
  sums[$rel]=$(sha256sum <"$file" | cut -d ' ' -f 1)
  folder=$rel
  while [[ "$folder" == */* ]]; do
    folder=${folder%/*}
    folders[$folder]=1
  done
done
# The folders this install made: under PREFIX, those it put files in that were not there, and
# PREFIX with the folders above it that were not there ("." is PREFIX, ".." the one above it).
for folder in "${!folders[@]}"; do
  if in_reach "$folder" && [ -z "${there[$prefix/$folder]-}" ] && [ -d "$prefix/$folder" ] && [ ! -L "$prefix/$folder" ]; then
    made[$folder]=1
  fi
done
level=.
path=$prefix
while [ "$path" != "$above" ] && [ "$path" != / ]; do
  made[$level]=1
  path=$(dirname -- "$path")
  if [ "$level" = . ]; then level=..; else level+=/..; fi
done
if ! $cache_there && [ -f "$prefix/$cache_rel" ]; then made_cache=true; fi

{
  echo "$header"
  for rel in "${!sums[@]}"; do echo "file ${sums[$rel]} $rel"; done | sort -k 3
  for folder in "${!made[@]}"; do echo "folder $folder"; done | sort
  if $made_cache; then echo "cache $cache_rel"; fi
} >"$scratch/new"

# In one step, as every list of the user's is written: a new file beside it, flushed, renamed.
fail_write() {
  echo "$0: could not write $record ($(sed -n '$s/.*: //p' "$scratch/error.txt")): what this install put in place is" \
       "recorded nowhere, and its uninstall will not know it; the record of earlier installs is left as it was." >&2
  exit 1
}
mkdir -p -- "$(dirname -- "$record")" 2>"$scratch/error.txt" || fail_write
temp=$(mktemp -- "$record.XXXXXX" 2>"$scratch/error.txt") || { temp=""; fail_write; }
if ! { cp -- "$scratch/new" "$temp" && sync -- "$temp" && chmod 644 -- "$temp" && mv -fT -- "$temp" "$record"; } 2>"$scratch/error.txt"; then
  fail_write
fi
temp=""
