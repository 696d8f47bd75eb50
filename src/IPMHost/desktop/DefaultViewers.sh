#!/usr/bin/env bash
# DefaultViewers.sh install|uninstall PREFIX: after an install into PREFIX, every session opens
# each image type with the program it opened before, whatever desktop the session names and
# however the install was run; the uninstall takes that back.
#
# How GLib (whose lookup the file managers of most desktops use) picks the program for a type,
# as GLib 2.74 does it: first a default named in [Default Applications] of the mimeapps.list
# files, folder by folder (the config folders, then the data folders' applications), each
# folder's DESKTOP-mimeapps.list of the session's desktops before its plain mimeapps.list. Where
# none names one, the first program that lists the type: folder by folder again, a folder's
# [Added Associations] (read from plain mimeapps.list files only) before the entries of its
# mimeinfo.cache. So the entry in PREFIX/share/applications would come before a viewer in a
# later folder (/usr/share), and a double-click on a photo would open it in this program, whose
# Return writes over it.
#
# install (a step of `cmake --install`): a default named in PREFIX would override every
# desktop's own list in the folders after it (GNOME's in /usr/share), so the install names none.
# It lists, in PREFIX/share/applications/mimeapps.list's [Added Associations], the programs
# that open each type with this entry left out, first the one that opened it, then the others
# in GLib's order: defaults everywhere stay as they were, a folder read before PREFIX (the
# user's own ~/.local/share, flatpak's exports) keeps its viewers ahead, and the entry follows
# every listed program. A type that list names already is left as it is. Where no other
# program opens a type, it says so, with the command that makes this program the default; where
# a session's program still changed, it says which, with the command that brings it back.
# uninstall: removes the lines the install added, each only while it reads as it was written,
# and the file when the install made it and nothing else is in it.
#
# Whatever stands at the list's name that is not a small regular file (a link, a FIFO, a
# folder) is never waited on, read through, written or removed: the install passes it over and
# says so. As root, a list keeps its owner, and a new one gets the prefix folder's (an install
# with sudo into a user's prefix). A list that cannot be written stays as it was, and nothing of
# the attempt is left beside it; the install then fails, after saying, as for a list passed over,
# which types now open with this program and the commands that bring their programs back.
set -euo pipefail
entry=talvane.desktop
group="[Added Associations]"
# Each line the install adds follows a line of this mark with its text, so the uninstall finds it
# and sees whether it was changed since.
mark="# Added by the install of talvane, removed by its uninstall: "
made="# Made by the install of talvane, removed by its uninstall when nothing else is in it"
# A mimeapps.list is a few kilobytes; anything far larger is no list of the user's to rewrite.
max_bytes=1048576

(($# == 2)) && [[ "$1" == install || "$1" == uninstall ]] || { echo "usage: $0 install|uninstall PREFIX" >&2; exit 2; }
mode=$1
prefix=$(realpath -m -- "$2")
apps="$prefix/share/applications"
list="$apps/mimeapps.list"

scratch=$(mktemp -d)
temp=""
cleanup() {
  [ -z "$temp" ] || rm -f -- "$temp"
  rm -rf -- "$scratch"
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM

# What stands at PATH, in words, when it is not a regular file (nothing for a regular file).
kind_of() {
  if [ -L "$1" ]; then
    echo "a symbolic link (to $(readlink -- "$1"))"
  elif [ -d "$1" ]; then
    echo "a folder"
  elif [ -p "$1" ]; then
    echo "a FIFO"
  elif [ -S "$1" ]; then
    echo "a socket"
  elif [ -b "$1" ] || [ -c "$1" ]; then
    echo "a device"
  elif [ ! -f "$1" ]; then
    echo "not a file"
  fi
}

# read_list PATH: the lines of the text file at PATH into lines[], and whether its last line
# ends with a line break into final_newline. Opened without waiting and without following a
# link, and read only while it is a regular text file of at most max_bytes that stays the same
# file; otherwise false, with why saying what stands there.
read_list() {
  local path=$1 before after size copy="$scratch/read"
  why=$(kind_of "$path")
  [ -z "$why" ] || return 1
  if ! before=$(stat -c '%d:%i:%s:%Y' -- "$path" 2>&1); then why="unreadable (${before##*: })"; return 1; fi
  size=$(stat -c %s -- "$path")
  ((size <= max_bytes)) || { why="$size bytes long, far longer than such a list"; return 1; }
  if ! dd if="$path" of="$copy" iflag=nonblock,nofollow status=none 2>"$scratch/dd.txt"; then
    why="unreadable ($(sed -n '$s/.*: //p' "$scratch/dd.txt"))"
    return 1
  fi
  after=$(stat -c '%d:%i:%s:%Y' -- "$path" 2>/dev/null || true)
  if [ "$before" != "$after" ] || [ -n "$(kind_of "$path")" ]; then why="changed while it was read"; return 1; fi
  if ! tr -d '\000' <"$copy" | cmp -s - "$copy"; then why="no text file (it holds NUL bytes)"; return 1; fi
  lines=()
  final_newline=true
  if [ -s "$copy" ]; then
    [ -z "$(tail -c 1 -- "$copy")" ] || final_newline=false
    mapfile -t lines <"$copy"
  fi
  return 0
}

# write_list: lines[] over the list in one step (a reader never sees half of it): a new file in
# the same folder, flushed, then renamed over the name (a link there is replaced, never written
# through). It has the permissions of the list it replaces and, as root, its owner, or for a new
# list the prefix folder's owner. On any failure the new file goes, the list stays as it was, and
# it says why and answers false.
write_list() {
  local error owner
  if ! temp=$(mktemp -- "$apps/.mimeapps.list.XXXXXX" 2>"$scratch/mktemp.txt"); then
    temp=""
    echo "$0: could not write $list: $(sed -n '$s/.*: //p' "$scratch/mktemp.txt"); it is left as it was." >&2
    return 1
  fi
  owner=$(stat -c %u:%g -- "$prefix")
  if ! error=$( {
    if [ -e "$list" ]; then chmod --reference="$list" -- "$temp"; else chmod 644 -- "$temp"; fi &&
      if ((EUID == 0)); then
        if [ -e "$list" ]; then chown --reference="$list" -- "$temp"; else chown -- "$owner" "$temp"; fi
      fi &&
      if ((${#lines[@]})); then
        printf '%s\n' "${lines[@]}" >"$temp" && { $final_newline || truncate -s -1 -- "$temp"; }
      fi &&
      sync -- "$temp" &&
      mv -fT -- "$temp" "$list"
  } 2>&1); then
    rm -f -- "$temp"
    temp=""
    error=${error%%$'\n'*}
    echo "$0: could not write $list: ${error##*: }; it is left as it was." >&2
    return 1
  fi
  temp=""
}

is_group() { [[ "$1" =~ ^[[:space:]]*\[[^]]*\][[:blank:]]*$ ]]; }
is_key() { [[ "$1" =~ ^[[:space:]]*[^#[:space:]][^=]*= ]]; }

# strip_added: lines[] without the lines the install marked as its own (each while it still reads
# as the mark says), then without a group header it added that holds no key any more. Sets
# stripped_any when it took something out.
strip_added() {
  local i j line keys
  local -a kept=()
  stripped_any=false
  for ((i = 0; i < ${#lines[@]}; i++)); do
    line=${lines[i]}
    if [[ "$line" == "$mark"* ]] && ! is_group "${line#"$mark"}" && ((i + 1 < ${#lines[@]})) &&
      [ "${lines[i + 1]}" = "${line#"$mark"}" ]; then
      ((++i))
      stripped_any=true
      continue
    fi
    kept+=("$line")
  done
  lines=()
  for ((i = 0; i < ${#kept[@]}; i++)); do
    line=${kept[i]}
    if [[ "$line" == "$mark"* ]] && is_group "${line#"$mark"}" && ((i + 1 < ${#kept[@]})) &&
      [ "${kept[i + 1]}" = "${line#"$mark"}" ]; then
      keys=false
      for ((j = i + 2; j < ${#kept[@]}; j++)); do
        if is_group "${kept[j]}"; then break; fi
        if is_key "${kept[j]}"; then keys=true; break; fi
      done
      if ! $keys; then
        ((++i))
        stripped_any=true
        continue
      fi
    fi
    lines+=("$line")
  done
}

# Whether lines[] is the list as the install makes it with nothing in it.
only_made() { ((${#lines[@]} == 1)) && [ "${lines[0]}" = "$made" ]; }

if [ "$mode" = uninstall ]; then
  if [ -L "$list" ]; then
    # Never removed nor written through. An earlier install wrote through such a link: the file
    # it made there goes, where nothing else is in it, and the link stays as the user had it.
    target=$(readlink -f -- "$list" || true)
    if [ -n "$target" ] && [ ! -L "$target" ] && read_list "$target"; then
      strip_added
      if only_made; then
        rm -f -- "$target"
        echo "-- Removed: $target (an earlier install made it through the link $list, which stays)"
      elif $stripped_any; then
        echo "-- Left as it is: $list is a link to $target: the lines the install added there stay (the" \
             "uninstall writes through no link). Each follows a line that begins \"$mark\"; remove both by hand."
      fi
    fi
    exit 0
  fi
  [ -e "$list" ] || exit 0
  if ! read_list "$list"; then
    echo "-- Left as it is: $list is $why."
    exit 0
  fi
  strip_added
  if only_made; then
    rm -f -- "$list"
    echo "-- Removed: $list"
  elif $stripped_any; then
    write_list || exit 1
    echo "-- Removed the lines the install added from: $list"
  fi
  exit 0
fi

# The image types the installed entry opens.
types=()
IFS=';' read -r -a types <<<"$(sed -n 's/^MimeType=//p' "$apps/$entry")"
((${#types[@]})) || { echo "$0: $apps/$entry names no image types" >&2; exit 1; }

# The list as it is, and as it would be without any install's lines. Whatever is no list of
# the user's is passed over: nothing is added, and the sessions are checked as they are.
usable=true
unwritten=false
lines=()
final_newline=true
original=()
if [ -e "$list" ] || [ -L "$list" ]; then
  if read_list "$list"; then
    original=("${lines[@]}")
    strip_added
  else
    usable=false
    echo "-- Left as it is: $list is $why. The programs that opened photos before could not be listed there."
  fi
fi

# Whose sessions count. An install into the user's own data folder (XDG_DATA_HOME, else
# ~/.local/share) keeps what this user's sessions opened, their own choices in ~/.config
# included. Any other prefix is a data folder every user's session reads through
# XDG_DATA_DIRS (/usr/local/share before /usr/share, as run by root), or one a user adds in
# front of them: it keeps what a user without choices of their own would get from the system's
# folders. So the installing user's own ~/.config and ~/.local/share (root's, for /usr/local)
# count for nothing there.
home=${HOME:-/nonexistent}
config_home=${XDG_CONFIG_HOME:-}
[[ "$config_home" == /* ]] || config_home="$home/.config"
data_home=${XDG_DATA_HOME:-}
[[ "$data_home" == /* ]] || data_home="$home/.local/share"
config_dirs=${XDG_CONFIG_DIRS:-/etc/xdg}
data_dirs=${XDG_DATA_DIRS:-/usr/local/share:/usr/share}
share=$(realpath -m -- "$prefix/share")
same_folder() { [ -n "$1" ] && [ "$(realpath -m -- "$1")" = "$share" ]; }

# GLib's view of PREFIX/share as it was before any install: every entry of it as it is, and the
# list without the install's lines.
mirror="$scratch/share"
mkdir -p "$mirror/applications"
shopt -s nullglob dotglob
for item in "$share"/*; do
  [ "${item##*/}" = applications ] || ln -s -- "$item" "$mirror/"
done
for item in "$apps"/*; do
  [ "${item##*/}" = mimeapps.list ] || ln -s -- "$item" "$mirror/applications/"
done
shopt -u nullglob dotglob
if $usable && ((${#lines[@]})); then printf '%s\n' "${lines[@]}" >"$mirror/applications/mimeapps.list"; fi

# The entry left out: a config folder ahead of all others whose mimeapps.list removes it from
# every type's list (GLib then skips it in every folder's mimeinfo.cache). A default that names it
# (a user's own choice) still counts, as it should.
mkdir -p "$scratch/without" "$scratch/with"
{
  echo "[Removed Associations]"
  for type in "${types[@]}"; do echo "$type=$entry;"; done
} >"$scratch/without/mimeapps.list"
if ! same_folder "$data_home"; then
  among=false
  IFS=: read -r -a folders <<<"$data_dirs"
  for folder in "${folders[@]}"; do
    if same_folder "$folder"; then among=true; fi
  done
  $among || data_dirs="$share:$data_dirs"
  data_home="$scratch/data"
  config=("$scratch/with" "$config_dirs")
  without=("$scratch/without" "$config_dirs")
else
  config=("$config_home" "$config_dirs")
  without=("$scratch/without" "$config_home:$config_dirs")
fi
# The data folders with PREFIX/share as it is (now) and as it was (before).
now_dirs=()
before_dirs=()
IFS=: read -r -a folders <<<"$data_dirs"
for folder in "${folders[@]}"; do
  [ -n "$folder" ] || continue
  now_dirs+=("$folder")
  if same_folder "$folder"; then before_dirs+=("$mirror"); else before_dirs+=("$folder"); fi
done
now_data=("$data_home" "$(IFS=:; echo "${now_dirs[*]}")")
before_data=("$data_home" "$(IFS=:; echo "${before_dirs[*]}")")
same_folder "$data_home" && before_data[0]=$mirror

# ask WHEN DESKTOP TYPE: gio mime's answer for TYPE in a session naming DESKTOP (none when
# empty), before the install (the entry left out, the list without the install's lines) or now;
# into $scratch/gio.txt. A gio that does not answer in a minute (a FIFO in a folder GLib reads,
# say) ends the install with what it said.
ask() {
  local -a data=("${now_data[@]}") conf=("${config[@]}") desk=(-u XDG_CURRENT_DESKTOP)
  if [ "$1" = before ]; then data=("${before_data[@]}"); conf=("${without[@]}"); fi
  [ -z "$2" ] || desk=("XDG_CURRENT_DESKTOP=$2")
  if ! timeout 60 env -u LANGUAGE "${desk[@]}" LC_ALL=C.UTF-8 "XDG_DATA_HOME=${data[0]}" "XDG_DATA_DIRS=${data[1]}" \
    "XDG_CONFIG_HOME=${conf[0]}" "XDG_CONFIG_DIRS=${conf[1]}" gio mime "$3" >"$scratch/gio.txt" 2>&1; then
    echo "$0: gio mime $3${2:+ (XDG_CURRENT_DESKTOP=$2)}: $(cat "$scratch/gio.txt")" >&2
    exit 1
  fi
}
# The default in gio's last answer, or nothing.
default_said() { sed -n '1s/^Default application for .*: //p' "$scratch/gio.txt"; }
# The recommended programs in gio's last answer, in GLib's order.
recommended_said() { sed -n '/^Recommended applications:/,/^[^\t]/s/^\t//p' "$scratch/gio.txt"; }

# The desktops with a list of their own in a folder their sessions read.
desktops=()
list_folders=()
IFS=: read -r -a folders <<<"${config[0]}:${config[1]}"
list_folders+=("${folders[@]}")
IFS=: read -r -a folders <<<"${now_data[0]}:${now_data[1]}"
for folder in "${folders[@]}"; do list_folders+=("$folder/applications"); done
shopt -s nullglob
for folder in "${list_folders[@]}"; do
  [ -n "$folder" ] || continue
  for own in "$folder"/*-mimeapps.list; do
    desktop=${own##*/}
    desktop=${desktop%-mimeapps.list}
    # GLib looks for each desktop's list in lower case.
    [[ "$desktop" =~ ^[^[:upper:]]+$ && " ${desktops[*]} " != *" $desktop "* ]] && desktops+=("$desktop")
  done
done
shopt -u nullglob
sessions=("" "${desktops[@]}")

# The types the list names in its [Added Associations] already (GLib reads keys with blanks
# around them), and where that group begins.
named=" "
in_group=false
first_group=-1
for ((i = 0; i < ${#lines[@]}; i++)); do
  line=${lines[i]}
  if is_group "$line"; then
    in_group=false
    if [[ "$line" =~ ^[[:space:]]*\[Added\ Associations\][[:blank:]]*$ ]]; then
      in_group=true
      ((first_group >= 0)) || first_group=$i
    fi
  elif $in_group && [[ "$line" =~ ^[[:space:]]*([^=]*[^=[:space:]])[[:space:]]*= ]]; then
    named+="${BASH_REMATCH[1]} "
  fi
done

added=()
keeping=()
alone=()
declare -A before=()
for type in "${types[@]}"; do
  ask before "" "$type"
  viewer=$(default_said)
  mapfile -t others < <(recommended_said)
  before[|$type]=$viewer
  if [ -z "$viewer" ] && ((${#others[@]} == 0)); then
    alone+=("$type")
  elif [ "$viewer" != "$entry" ] && [[ "$named" != *" $type "* ]]; then
    value=""
    [ -z "$viewer" ] || value="$viewer;"
    for other in "${others[@]}"; do
      [ "$other" = "$viewer" ] || [ "$other" = "$entry" ] || value+="$other;"
    done
    added+=("$mark$type=$value" "$type=$value")
    keeping+=("-- Keeping the program that opened $type before: ${viewer:-${others[0]}} (listed ahead of talvane in $list)")
  fi
  for desktop in "${desktops[@]}"; do
    ask before "$desktop" "$type"
    before[$desktop|$type]=$(default_said)
  done
done

if $usable; then
  if ((${#added[@]})); then
    if [ ! -e "$list" ]; then
      lines=("$made" "$mark$group" "$group" "${added[@]}")
    elif ((first_group >= 0)); then
      lines=("${lines[@]:0:first_group+1}" "${added[@]}" "${lines[@]:first_group+1}")
    else
      # At the top, below the mark of a list the install made.
      top=0
      [ "${lines[0]-}" != "$made" ] || top=1
      lines=("${lines[@]:0:top}" "$mark$group" "$group" "${added[@]}" "${lines[@]:top}")
    fi
  fi
  # A list that could not be written keeps no program ahead: the sessions are checked below as
  # for a list passed over, and the install fails after that.
  if only_made; then
    rm -f -- "$list"
  elif [ "${lines[*]@Q}" != "${original[*]@Q}" ] && ! write_list; then
    usable=false
    unwritten=true
  fi
  if $usable && ((${#keeping[@]})); then printf '%s\n' "${keeping[@]}"; fi
fi

# Every session, with the desktop it names or none, now: where a type opens with another program
# than before (a list passed over, or one that names a program that is gone), it is said, with
# the command that brings the program back. Not while a FIFO stands at the list's name: GLib
# would wait on it.
if [ -p "$list" ]; then
  echo "-- Not checked which programs open photos now: GLib would wait on the FIFO $list. Where talvane" \
       "opens them, this brings back the programs that opened them before (each user for themselves):"
  for type in "${types[@]}"; do
    was=${before[|$type]}
    [ -z "$was" ] || [ "$was" = "$entry" ] || echo "  gio mime $type $was"
  done
else
  for session in "${sessions[@]}"; do
    for type in "${types[@]}"; do
      was=${before[$session|$type]}
      [ -n "$was" ] && [ "$was" != "$entry" ] || continue
      ask now "$session" "$type"
      now=$(default_said)
      if [ "$now" != "$was" ]; then
        where="A double-click on a file of type $type"
        [ -z "$session" ] || where+=" in a session of the desktop $session"
        echo "$where now opens ${now:-nothing}, not $was as before. To open such files with $was again (each user" \
             "for themselves):"
        echo "  ${session:+XDG_CURRENT_DESKTOP=$session }gio mime $type $was"
      fi
    done
  done
fi

if ((${#alone[@]})); then
  who=""
  same_folder "${now_data[0]}" || who=" (each user for themselves)"
  echo "No other program opens ${alone[*]}: a double-click on such a file opens talvane, where Return writes" \
       "the filtered picture over the file. To make talvane the default, which stays when other viewers come$who:"
  for type in "${alone[@]}"; do echo "  gio mime $type $entry"; done
fi
! $unwritten || exit 1
