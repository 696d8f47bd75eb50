#!/usr/bin/env bash
# bash scripts/install.sh [PREFIX]: installs the program for this user, in ~/.local unless
# PREFIX says otherwise. Installs the missing Debian packages, builds the program into build/
# (the folder run.sh builds, so nothing is built twice) and runs
#   cmake --install build --prefix PREFIX
# which puts the program in PREFIX/bin, its guide and sample photographs in
# PREFIX/share/talvane, and its desktop entry and icon where menus and file managers look. The
# install step keeps photos opening with the programs that opened them before, in every desktop's
# session, and says so where no other program opens a type (src/IPMHost/desktop/DefaultViewers.sh);
# README's uninstall (src/IPMHost/desktop/Uninstall.sh) takes back what every install put there.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
case "${1:-}" in
  -h|--help) echo "usage: $0 [PREFIX]   (default: ~/.local)"; exit 0 ;;
esac
((${#} <= 1)) || { echo "usage: $0 [PREFIX]" >&2; exit 2; }
# Made absolute before the folder changes, so a relative prefix names the folder the user meant.
prefix="$(realpath -m -- "${1:-$HOME/.local}")"

cd "$repo"
bash scripts/build-program.sh install.sh
cmake --install build --prefix "$prefix"

# A path as it goes inside double quotes in a line the user copies into a shell.
quoted() { local v=$1; v=${v//\\/\\\\}; v=${v//\"/\\\"}; v=${v//\$/\\\$}; v=${v//\`/\\\`}; printf '%s' "$v"; }
# Whether folder $1 is one of the ':'-separated folders $2 (compared resolved).
among() {
  local f folder
  local -a fs
  folder=$(realpath -m -- "$1")
  IFS=: read -r -a fs <<<"$2"
  for f in "${fs[@]}"; do
    [ -n "$f" ] && [ "$(realpath -m -- "$f")" = "$folder" ] && return 0
  done
  return 1
}

# Desktops read entries only from their data folders: XDG_DATA_HOME (~/.local/share) and
# XDG_DATA_DIRS (/usr/local/share:/usr/share when unset).
data_home=${XDG_DATA_HOME:-}
[[ "$data_home" == /* ]] || data_home="$HOME/.local/share"
data_dirs=${XDG_DATA_DIRS:-/usr/local/share:/usr/share}
on_path=false
case ":$PATH:" in *":$prefix/bin:"*) on_path=true ;; esac
in_menu=false
among "$prefix/share" "$data_home:$data_dirs" && in_menu=true

# The first line says how to start it as things stand now: by its name only where PATH holds
# the prefix's bin (else by its full path), from the menu only where the desktop reads the
# prefix's share.
start=talvane
if ! $on_path; then
  start="$prefix/bin/talvane"
  [[ "$start" =~ ^[A-Za-z0-9_./+,:@%=-]+$ ]] || start="\"$(quoted "$start")\""
fi
menu=""
$in_menu && menu=" (or from the desktop's menu)"
echo "install.sh: installed in $prefix; start it with: $start photo.jpg$menu"

# The menu and "Open with" start the program by its full path; a terminal needs PATH.
if ! $on_path; then
  if [ "$prefix" = "$(realpath -m -- "$HOME/.local")" ]; then
    echo "install.sh: $prefix/bin is not on PATH in this shell: Debian's ~/.profile adds ~/.local/bin at the next" \
         "login once the folder exists; until then: export PATH=\"$(quoted "$prefix/bin"):\$PATH\""
  else
    echo "install.sh: $prefix/bin is not on PATH: to start talvane by its name in a terminal, add this line to" \
         "~/.profile (read at the next login), and run it in this shell for now:"
    echo "  export PATH=\"$(quoted "$prefix/bin"):\$PATH\""
  fi
fi

if ! $in_menu; then
  echo "install.sh: the desktop's menu and \"Open with\" read entries only from its data folders" \
       "($data_home:$data_dirs), and $prefix/share is not among them: to add it, put this line in" \
       "~/.profile and log in again:"
  echo "  export XDG_DATA_DIRS=\"$(quoted "$prefix/share"):\${XDG_DATA_DIRS:-/usr/local/share:/usr/share}\""
fi
