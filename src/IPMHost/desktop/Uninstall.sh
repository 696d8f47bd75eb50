#!/usr/bin/env bash
# Uninstall.sh PREFIX: takes back what the installs of talvane put in place in PREFIX, as their
# record there (PREFIX/share/talvane/install-record.txt, kept by InstallRecord.sh) names it:
# every file while it is still as installed (a file changed since, or whatever else stands under
# its name, stays, and is named), the lines the installs added to the desktop's mimeapps.list
# (DefaultViewers.sh), the mimeinfo.cache refreshed (or removed where an install made it and no
# entry is left), the record, and then the folders the installs made, each only when empty.
# Nothing is read through a link or waited on.
set -euo pipefail
(($# == 1)) || { echo "usage: $0 PREFIX" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(realpath -m -- "$1")
header="# What the installs of talvane put in place under this prefix, for its uninstall (bash src/IPMHost/desktop/Uninstall.sh PREFIX)."
record="$prefix/share/talvane/install-record.txt"
apps="$prefix/share/applications"

scratch=$(mktemp -d)
trap 'rm -rf -- "$scratch"' EXIT
trap 'exit 1' HUP INT TERM

# What stands at PATH, in words, when it is not a regular file (nothing for a regular file).
kind_of() {
  if [ -L "$1" ]; then
    echo "a symbolic link"
  elif [ -d "$1" ]; then
    echo "a folder"
  elif [ -p "$1" ]; then
    echo "a FIFO"
  elif [ -S "$1" ]; then
    echo "a socket"
  elif [ ! -f "$1" ]; then
    echo "no regular file"
  fi
}
# The SHA-256 of the regular file at PATH, read without waiting or following a link.
sum_of() { dd if="$1" iflag=nonblock,nofollow status=none 2>/dev/null | sha256sum | cut -d ' ' -f 1; }

if [ ! -e "$record" ] && [ ! -L "$record" ]; then
  echo "$0: no install of talvane is recorded in $prefix ($record is not there): nothing removed. An install" \
       "made before installs kept that record is recorded by installing again, from any build." >&2
  exit 1
fi
why=$(kind_of "$record")
if [ -z "$why" ] && (($(stat -c %s -- "$record") <= 4194304)); then
  dd if="$record" of="$scratch/record" iflag=nonblock,nofollow status=none 2>/dev/null || why="unreadable"
  [ -n "$why" ] || [ "$(head -n 1 -- "$scratch/record")" = "$header" ] || why="no record of talvane's installs"
else
  why=${why:-far longer than a record}
fi
if [ -n "$why" ]; then
  echo "$0: $record is $why: nothing removed." >&2
  exit 1
fi
record_sum=$(sha256sum <"$scratch/record" | cut -d ' ' -f 1)

files=0
left=()
folders=()
cache_made=false
while IFS= read -r line; do
  case $line in
    "file "*)
      rest=${line#file }
      sum=${rest%% *}
      path="$prefix/${rest#* }"
      if [ ! -e "$path" ] && [ ! -L "$path" ]; then continue; fi
      what=$(kind_of "$path")
      if [ -z "$what" ] && [ "$(sum_of "$path")" = "$sum" ] && [ -z "$(kind_of "$path")" ]; then
        rm -f -- "$path"
        ((++files))
      else
        left+=("$path (${what:-changed since the install})")
      fi
      ;;
    "folder "*) folders+=("${line#folder }") ;;
    "cache "*) cache_made=true ;;
  esac
done < <(tail -n +2 -- "$scratch/record")

bash "$here/DefaultViewers.sh" uninstall "$prefix"

# "Open with" reads the folder's cache: refreshed without the entry, or gone with the last entry
# where an install made it.
if [ -d "$apps" ] && [ ! -L "$apps" ]; then
  if [ -z "$(find "$apps" -name '*.desktop' -print -quit)" ] && $cache_made && [ -z "$(kind_of "$apps/mimeinfo.cache")" ]; then
    rm -f -- "$apps/mimeinfo.cache"
  elif command -v update-desktop-database >/dev/null; then
    update-desktop-database -q "$apps" || true
  fi
fi

# The record goes while it is the one read.
if [ -z "$(kind_of "$record")" ] && [ "$(sum_of "$record")" = "$record_sum" ]; then rm -f -- "$record"; fi

# The folders, deepest first, each only while it is an empty folder; then PREFIX and the folders
# above it that an install made (".", "..", "../..").
removed=0
kept=()
remove_folder() {
  if [ -d "$1" ] && [ ! -L "$1" ]; then
    if [ -z "$(ls -A -- "$1")" ] && rmdir -- "$1" 2>/dev/null; then ((++removed)); else kept+=("$1"); fi
  fi
}
inside=()
above=()
for folder in "${folders[@]}"; do
  if [[ "$folder" == . || "$folder" == .. || "$folder" == ../* ]]; then above+=("$folder"); else inside+=("$folder"); fi
done
while IFS= read -r folder; do
  [ -z "$folder" ] || remove_folder "$prefix/$folder"
done < <(for folder in "${inside[@]}"; do
  slashes=${folder//[^\/]/}
  printf '%d\t%s\n' "${#slashes}" "$folder"
done | sort -rn | cut -f 2-)
declare -A levels=()
for folder in "${above[@]}"; do
  dots=${folder//[^.]/}
  levels[$((${#dots} / 2))]=1
done
path=$prefix
for ((level = 0; ${#levels[@]}; level++)); do
  if [ -n "${levels[$level]-}" ]; then
    remove_folder "$path"
    unset "levels[$level]"
  fi
  path=$(dirname -- "$path")
done

echo "-- Removed from $prefix: $files files and $removed folders the installs of talvane put there"
for item in "${left[@]}"; do echo "-- Left as it is: $item"; done
for folder in "${kept[@]}"; do echo "-- Left: $folder, made by an install, holds files the installs did not put there"; done
