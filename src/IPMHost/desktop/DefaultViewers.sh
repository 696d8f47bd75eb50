#!/usr/bin/env bash
# DefaultViewers.sh install|uninstall PREFIX: keeps the programs that opened photos before an
# install into PREFIX as their defaults, and takes that back at the uninstall.
#
# install (the last step of `cmake --install`): GLib takes a type's default from the mimeapps.list
# files first and only then from the entries that merely list the type, the first data folder's
# first, so where no default is named, an entry in ~/.local/share or /usr/local/share would win
# over a viewer in /usr/share, and a double-click on a photo would open it in this program, whose
# Return writes over it. So for each of the entry's image types this asks GLib (`gio mime`) which
# program it would open with the entry left out, and names that program as the type's default in
# PREFIX/share/applications/mimeapps.list, which GLib reads in every data folder; a user's own
# choices (~/.config/mimeapps.list) stay above it. A type named there already is left as it is.
# Where no other program opens a type, it says so, with the command that makes this program
# the default.
# uninstall: removes the lines the install added, each only while it reads as it was written,
# and the file when the install made it and nothing else is in it.
set -euo pipefail
entry=talvane.desktop
group="[Default Applications]"
# Each line the install adds follows a line of this mark with its text, so the uninstall finds it
# and sees whether it was changed since.
mark="# Added by the install of talvane, removed by its uninstall: "
made="# Made by the install of talvane, removed by its uninstall when nothing else is in it"

(($# == 2)) && [[ "$1" == install || "$1" == uninstall ]] || { echo "usage: $0 install|uninstall PREFIX" >&2; exit 2; }
mode=$1
prefix=$(realpath -m -- "$2")
list="$prefix/share/applications/mimeapps.list"

lines=()
final_newline=true
if [ -e "$list" ]; then
  mapfile -t lines <"$list"
  [ ! -s "$list" ] || [ -z "$(tail -c 1 -- "$list")" ] || final_newline=false
fi

# Writes lines[] over the list in one step (a reader never sees half of it), through a symbolic
# link to where it points, with the file's permissions; the last line ends as it did.
write_list() {
  local target folder temp
  target=$(realpath -m -- "$list")
  folder=$(dirname -- "$target")
  mkdir -p -- "$folder"
  temp=$(mktemp -- "$folder/.mimeapps.list.XXXXXX")
  if [ -e "$target" ]; then chmod --reference="$target" -- "$temp"; else chmod 644 -- "$temp"; fi
  if ((${#lines[@]})); then
    printf '%s\n' "${lines[@]}" >"$temp"
    $final_newline || truncate -s -1 -- "$temp"
  fi
  mv -f -- "$temp" "$target"
}

is_group() { [[ "$1" =~ ^[[:space:]]*\[[^]]*\][[:blank:]]*$ ]]; }
is_key() { [[ "$1" =~ ^[[:space:]]*[^#[:space:]][^=]*= ]]; }

if [ "$mode" = uninstall ]; then
  [ -e "$list" ] || exit 0
  original=("${lines[@]}")
  # The defaults first, then a group header the install added that holds no key any more.
  kept=()
  for ((i = 0; i < ${#lines[@]}; i++)); do
    line=${lines[i]}
    if [[ "$line" == "$mark"* && "${line#"$mark"}" != "$group" ]] && ((i + 1 < ${#lines[@]})) &&
      [ "${lines[i + 1]}" = "${line#"$mark"}" ]; then
      ((++i))
      continue
    fi
    kept+=("$line")
  done
  lines=()
  for ((i = 0; i < ${#kept[@]}; i++)); do
    if [ "${kept[i]}" = "$mark$group" ] && ((i + 1 < ${#kept[@]})) && [ "${kept[i + 1]}" = "$group" ]; then
      keys=false
      for ((j = i + 2; j < ${#kept[@]}; j++)); do
        if is_group "${kept[j]}"; then break; fi
        if is_key "${kept[j]}"; then keys=true; break; fi
      done
      $keys || { ((++i)); continue; }
    fi
    lines+=("${kept[i]}")
  done
  if [ "${lines[*]}" = "$made" ] && ((${#lines[@]} == 1)); then
    rm -f -- "$list"
    echo "-- Removed: $list"
  elif [ "${lines[*]@Q}" != "${original[*]@Q}" ]; then
    write_list
    echo "-- Removed the defaults the install added from: $list"
  fi
  exit 0
fi

# The image types the installed entry opens.
types=()
IFS=';' read -r -a types <<<"$(sed -n 's/^MimeType=//p' "$prefix/share/applications/$entry")"
((${#types[@]})) || { echo "$0: $prefix/share/applications/$entry names no image types" >&2; exit 1; }

# Which defaults count. An install into the user's own data folder (XDG_DATA_HOME, else
# ~/.local/share) keeps what this user's desktop opened, their own choices in ~/.config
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
scratch=$(mktemp -d)
trap 'rm -rf -- "$scratch"' EXIT
# With the entry left out: a config folder ahead of all others whose mimeapps.list removes the
# entry from every type's list (GLib then skips it in every folder's mimeinfo.cache). A default
# that names it (a user's own choice) still counts, as it should.
mkdir -p "$scratch/without" "$scratch/with" "$scratch/data"
{
  echo "[Removed Associations]"
  for type in "${types[@]}"; do echo "$type=$entry;"; done
} >"$scratch/without/mimeapps.list"
shared=true
[ "$(realpath -m -- "$prefix/share")" != "$(realpath -m -- "$data_home")" ] || shared=false
if $shared; then
  among=false
  IFS=: read -r -a folders <<<"$data_dirs"
  for folder in "${folders[@]}"; do
    if [ -n "$folder" ] && [ "$(realpath -m -- "$folder")" = "$(realpath -m -- "$prefix/share")" ]; then among=true; fi
  done
  $among || data_dirs="$prefix/share:$data_dirs"
  view=("XDG_DATA_HOME=$scratch/data" "XDG_DATA_DIRS=$data_dirs")
  without=("XDG_CONFIG_HOME=$scratch/without" "XDG_CONFIG_DIRS=$config_dirs")
  with=("XDG_CONFIG_HOME=$scratch/with" "XDG_CONFIG_DIRS=$config_dirs")
else
  view=("XDG_DATA_HOME=$data_home" "XDG_DATA_DIRS=$data_dirs")
  without=("XDG_CONFIG_HOME=$scratch/without" "XDG_CONFIG_DIRS=$config_home:$config_dirs")
  with=("XDG_CONFIG_HOME=$config_home" "XDG_CONFIG_DIRS=$config_dirs")
fi
# default_for TYPE ENV...: the entry GLib names as TYPE's default in that environment, or nothing.
default_for() {
  local type=$1 answer
  shift
  answer=$(env -u LANGUAGE LC_ALL=C.UTF-8 "${view[@]}" "$@" gio mime "$type" 2>"$scratch/gio.txt") ||
    { echo "$0: gio mime $type: $(cat "$scratch/gio.txt")" >&2; exit 1; }
  answer=${answer%%$'\n'*}
  [[ "$answer" == "Default application for "* ]] && echo "${answer##*: }"
  return 0
}

# The types the list names a default for already (GLib reads keys with blanks around them).
named=" "
in_defaults=false
first_group=-1
for ((i = 0; i < ${#lines[@]}; i++)); do
  line=${lines[i]}
  if is_group "$line"; then
    in_defaults=false
    if [[ "$line" =~ ^[[:space:]]*\[Default\ Applications\][[:blank:]]*$ ]]; then
      in_defaults=true
      ((first_group >= 0)) || first_group=$i
    fi
  elif $in_defaults && [[ "$line" =~ ^[[:space:]]*([^=]*[^=[:space:]])[[:space:]]*= ]]; then
    named+="${BASH_REMATCH[1]} "
  fi
done

added=()
declare -A before=()
alone=()
for type in "${types[@]}"; do
  viewer=$(default_for "$type" "${without[@]}")
  before[$type]=$viewer
  if [ -z "$viewer" ]; then
    alone+=("$type")
  elif [ "$viewer" != "$entry" ] && [[ "$named" != *" $type "* ]]; then
    added+=("$mark$type=$viewer" "$type=$viewer")
    echo "-- Keeping the default that opened $type before: $viewer (in $list)"
  fi
done

if ((${#added[@]})); then
  if [ ! -e "$list" ]; then
    lines=("$made" "$mark$group" "$group" "${added[@]}")
  elif ((first_group >= 0)); then
    lines=("${lines[@]:0:first_group+1}" "${added[@]}" "${lines[@]:first_group+1}")
  else
    lines=("$mark$group" "$group" "${added[@]}" "${lines[@]}")
  fi
  write_list
fi

# A default the list named already that is no installed program lets the entry in: said, with
# the command that brings the viewer back.
for type in "${types[@]}"; do
  [ -n "${before[$type]}" ] && [ "${before[$type]}" != "$entry" ] || continue
  now=$(default_for "$type" "${with[@]}")
  if [ "$now" != "${before[$type]}" ]; then
    echo "A double-click on a file of type $type now opens ${now:-nothing}, not ${before[$type]} as before: the" \
         "default $list names for it, left as it is, is no installed program. To open such files with" \
         "${before[$type]} again:"
    echo "  gio mime $type ${before[$type]}"
  fi
done

if ((${#alone[@]})); then
  who=""
  $shared && who=" (each user for themselves)"
  echo "No other program opens ${alone[*]}: a double-click on such a file opens talvane, where Return writes" \
       "the filtered picture over the file. To make talvane the default, which stays when other viewers come$who:"
  for type in "${alone[@]}"; do echo "  gio mime $type $entry"; done
fi
