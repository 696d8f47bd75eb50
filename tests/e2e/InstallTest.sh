#!/usr/bin/env bash
# InstallTest.sh BUILD_DIR FIND_WINDOWS: the install step as a user meets it. The targets
# scripts/run.sh builds, then `cmake --install` of this build into a scratch prefix (with a space
# in its path), made in a scratch user's session with a stand-in viewer as the default of the
# program's image types; the layout the program and a desktop look for; the desktop entry
# validated. GLib's lookup, as a file manager's double-click and "Open with" use it: after the
# install into the user's data home and into a prefix all users share, run without a desktop
# named, the viewer is still every type's default and the program is offered; a desktop's own
# list in a later data folder (GNOME's, and a made-up desktop's) still decides in its sessions,
# and a user's own viewer in a folder ahead of the shared prefix stays theirs. The user's own
# lines stay, an install again adds none, the uninstall takes the added ones back, and a type no
# other program opens is named with the command that makes the program its default. What stands
# at the list's name that is no list (a FIFO, a link) is never waited on, written through or
# removed; as root a list keeps its owner or gets the prefix's; a full disk leaves the list as it
# was and nothing beside it. install.sh's first line. Then the installed program: started by its
# name from another folder, its window opens with the photo given and Help hands the installed
# guide to the browser; the desktop's menu used while the window is open (`gio launch` of the
# entry, which names the program by its full path) brings the window to the front from another
# one and makes no copies, as does handing it a photo; Escape closes it. Three starts from the
# menu without images: each opens copies of the installed samples with a note, and the cache keeps
# one folder of them. Last, README's uninstall of each prefix: what every install put there goes,
# and the folders they made when empty; what the user put there or changed stays. Runs on a
# display of its own (scripts/with-display.sh). Every wait ends on what it waits for; the limit
# only stops a hang. Windows are found with the tests' own search, FIND_WINDOWS
# (tlv_find_windows): other windows that come and go meanwhile do not end it.
set -euo pipefail
build=$(realpath -- "$1")
find_windows=$(realpath -- "$2")
repo=$(cd "$(dirname "$0")/../.." && pwd)
limit=120

tmp=$(mktemp -d "${TMPDIR:-/tmp}/tlv-install.XXXXXX")
pids=()
wm=""
cleanup() {
  local p
  for p in "${pids[@]}" $wm; do
    kill -KILL "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  ! mountpoint -q "$tmp/full" || umount "$tmp/full"
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*" >&2
  for log in "$tmp"/program-*.txt; do
    [ -f "$log" ] && { echo "--- $log" >&2; cat "$log" >&2; }
  done
  exit 1
}
# Polls COMMAND until it succeeds; false once the limit has passed.
until_true() {
  local end=$((SECONDS + limit))
  until "$@"; do
    ((SECONDS < end)) || return 1
    sleep 0.05
  done
}
for tool in xdotool openbox desktop-file-validate update-desktop-database identify display gio; do
  command -v "$tool" >/dev/null || fail "$tool is missing: scripts/install-deps.sh installs it"
done
[ -x "$find_windows" ] || fail "no window search at $find_windows: build the target tlv_find_windows"

# What run.sh builds (scripts/build-program.sh, which install.sh runs too) is all an install
# needs: the icons, which nothing else here uses, are removed from the build and come back
# from run.sh's targets alone.
targets=$(sed -n 's/^cmake --build build .*--target \(.*\)$/\1/p' "$repo/scripts/build-program.sh")
[ -n "$targets" ] || fail "scripts/build-program.sh has no line 'cmake --build build ... --target ...'"
rm -rf "$build/src/IPMHost/desktop/icons"
# shellcheck disable=SC2086 # the targets are words
cmake --build "$build" --target $targets >"$tmp/build.txt" 2>&1 || fail "building run.sh's targets: $(cat "$tmp/build.txt")"

mkdir -p "$tmp"/{home,config,data,mine/applications,cache,tmp,elsewhere,photos,fakebin,admin/.config,viewer/applications}
mkdir -m 0700 "$tmp/runtime"
# A stand-in for the viewer the desktop opened photos with: its entry, in a data folder of its
# own, lists the program's image types (in its folder's mimeinfo.cache), and no mimeapps.list
# names a default; it notes the file it is asked to open. The desktop's own viewer beside it,
# listed after it, is what the desktop's own lists there name for JPEG, PNG and TIFF, as Debian's
# GNOME names its viewer in /usr/share/applications/gnome-mimeapps.list; so does the list of a
# made-up desktop. A user's own viewer, in a data home of its own, lists the types too.
cat >"$tmp/viewer/standin-viewer" <<EOF
#!/bin/sh
printf '%s\n' "\$1" >"$tmp/viewed.part" && /bin/mv "$tmp/viewed.part" "$tmp/viewed"
EOF
chmod +x "$tmp/viewer/standin-viewer"
for name in standin-viewer vendor-viewer; do
  printf '%s\n' "[Desktop Entry]" "Type=Application" "Name=$name" "Exec=$tmp/viewer/standin-viewer %f" \
    "MimeType=image/jpeg;image/png;image/tiff;image/bmp;" >"$tmp/viewer/applications/$name.desktop"
done
sed 's/^Name=.*/Name=own-viewer/' "$tmp/viewer/applications/standin-viewer.desktop" >"$tmp/mine/applications/own-viewer.desktop"
for desktop in gnome scratchdesk; do
  printf '%s\n' "[Default Applications]" "image/jpeg=vendor-viewer.desktop" "image/png=vendor-viewer.desktop" \
    "image/tiff=vendor-viewer.desktop" >"$tmp/viewer/applications/$desktop-mimeapps.list"
done
update-desktop-database "$tmp/viewer/applications"
update-desktop-database "$tmp/mine/applications"
# The folder plays the system's /usr/share, whose MIME database tells GLib a file's type.
ln -s /usr/share/mime "$tmp/viewer/mime"
# A user's session (no display) whose data home is the prefix's share, as ~/.local/share is an
# install into ~/.local's, with the viewer's folder as the system's. The data home holds the
# user's own mimeapps.list already, with a default of their own; the prefix an empty bin folder.
prefix="$tmp/scratch prefix"
user=(env -i "HOME=$tmp/home" "XDG_CONFIG_HOME=$tmp/config" "XDG_DATA_HOME=$prefix/share" "XDG_DATA_DIRS=$tmp/viewer"
  "XDG_CACHE_HOME=$tmp/cache" "XDG_RUNTIME_DIR=$tmp/runtime" "TMPDIR=$tmp/tmp" "PATH=/usr/bin:/bin" "LANG=C.UTF-8")
list="$prefix/share/applications/mimeapps.list"
mkdir -p "$prefix/share/applications" "$prefix/bin"
printf '%s\n' "# mine" "[Added Associations]" "text/plain=standin-viewer.desktop;" "" "[Default Applications]" \
  "image/png=standin-viewer.desktop;" >"$list"
cp "$list" "$tmp/own-list"
# The prefix as the user had it, for the uninstall at the end.
tree() { (cd "$1" && find . -printf '%y %p\n' | sort); }
tree "$prefix" >"$tmp/prefix-before.txt"

# install_into PREFIX OUTPUT ENV...: every file of ours (none has a component of its own),
# installed in that session, which names no desktop (as under sudo, over ssh, on a text
# console); the component keeps the file list apart from install_manifest.txt, CMake's list of
# a user's own install from this tree.
install_into() {
  local into=$1 out=$2
  shift 2
  "$@" cmake --install "$build" --prefix "$into" --component Unspecified >"$out" 2>&1 ||
    fail "cmake --install into $into: $(cat "$out")"
}
# opened_with OUTPUT ENV...: which program a double-click opens for each type, as GLib's own
# lookup says (the menus and "Open with" of most desktops use it), in that session and in the
# sessions of GNOME, of the made-up desktop and of both (a session may name several).
opened_with() {
  local out=$1 desktop type
  shift
  for desktop in "" GNOME Scratchdesk Scratchdesk:GNOME; do
    for type in image/jpeg image/png image/tiff image/bmp; do
      "$@" ${desktop:+"XDG_CURRENT_DESKTOP=$desktop"} gio mime "$type" >"$tmp/gio.txt" 2>&1 ||
        fail "gio mime $type: $(cat "$tmp/gio.txt")"
      echo "${desktop:-no desktop} $type: $(sed -n '1s/^Default application for .*: //p' "$tmp/gio.txt")"
    done
  done >"$out"
}
# same_as_before WHAT BEFORE ENV...: each session opens each type with the program it opened before.
same_as_before() {
  local what=$1 before=$2
  shift 2
  opened_with "$tmp/after.txt" "$@"
  diff -u "$before" "$tmp/after.txt" >&2 || fail "$what, run without a desktop named, changed what photos open with (above)"
}
# Before any install the sessions decide as the fixture says: the stand-in where no desktop is
# named, the desktop's own viewer in its sessions (PNG: the user's own default in their data home).
opened_with "$tmp/user-before.txt" "${user[@]}"
for line in "no desktop image/jpeg: standin-viewer.desktop" "GNOME image/jpeg: vendor-viewer.desktop" \
  "GNOME image/png: standin-viewer.desktop" "Scratchdesk image/tiff: vendor-viewer.desktop"; do
  grep -qxF "$line" "$tmp/user-before.txt" || fail "the fixture is not as meant: no '$line' in $(cat "$tmp/user-before.txt")"
done
install_into "$prefix" "$tmp/install.txt" "${user[@]}"
same_as_before "the install into the user's data home" "$tmp/user-before.txt" "${user[@]}"

# The layout, file by file: the program, its guide and samples, the desktop entry and the icons.
[ -d "$build/src/IPMHost/samples" ] || fail "no samples in the build: build the target talvane_installed_files"
samples=$(cd "$build/src/IPMHost/samples" && ls)
sizes="16 24 32 48 64 128 256"
{
  echo bin/talvane
  echo share/applications/talvane.desktop
  echo share/applications/mimeinfo.cache
  echo share/applications/mimeapps.list
  for size in $sizes; do echo "share/icons/hicolor/${size}x$size/apps/talvane.png"; done
  echo share/talvane/Help/index.html
  echo share/talvane/install-record.txt
  for s in $samples; do echo "share/talvane/samples/$s"; done
} | sort >"$tmp/expected.txt"
(cd "$prefix" && find . -type f -printf '%P\n' | sort) >"$tmp/installed.txt"
diff -u "$tmp/expected.txt" "$tmp/installed.txt" >&2 || fail "the installed files differ from the layout above"
[ -x "$prefix/bin/talvane" ] || fail "bin/talvane is not executable"
cmp "$build/src/IPMHost/Help/index.html" "$prefix/share/talvane/Help/index.html" || fail "the guide differs"
for s in $samples; do
  cmp "$build/src/IPMHost/samples/$s" "$prefix/share/talvane/samples/$s" || fail "sample $s differs"
done
for size in $sizes; do
  got=$(identify -format '%m %wx%h' "$prefix/share/icons/hicolor/${size}x$size/apps/talvane.png")
  [ "$got" = "PNG ${size}x$size" ] || fail "the ${size}x$size icon is $got"
done
entry="$prefix/share/applications/talvane.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate refuses $entry"
# The program by its full path, quoted for the space in it.
grep -qxF "Exec=\"$prefix/bin/talvane\" %F" "$entry" || fail "the desktop entry's Exec: $(grep Exec= "$entry")"
for line in "Icon=talvane" "Type=Application" "Categories=Graphics;.*"; do
  grep -qx "$line" "$entry" || fail "the desktop entry lacks $line"
done
# "Open with" offers what the folder's cache names for a type.
for type in image/jpeg image/png image/tiff image/bmp; do
  grep -qE "^$type=(.*;)?talvane\.desktop;" "$prefix/share/applications/mimeinfo.cache" ||
    fail "the program is not offered to open $type"
done

# Which program a double-click opens, as GLib's own lookup says (the menus and "Open with" of most
# desktops use it). viewer_kept WHAT ENV...: in that session the viewer is still the default of
# every type, and the program is offered for each, among the registered and the recommended.
viewer_kept() {
  local what=$1 type section
  shift
  for type in image/jpeg image/png image/tiff image/bmp; do
    "$@" gio mime "$type" >"$tmp/gio.txt" 2>&1 || fail "gio mime $type: $(cat "$tmp/gio.txt")"
    head -n 1 "$tmp/gio.txt" | grep -q ': standin-viewer\.desktop$' ||
      fail "after $what, the viewer is not the default for $type any more: $(cat "$tmp/gio.txt")"
    for section in Registered Recommended; do
      sed -n "/^$section applications:/,/^[^\t]/p" "$tmp/gio.txt" | grep -qxP '\ttalvane\.desktop' ||
        fail "after $what, the program is not among the $section applications for $type: $(cat "$tmp/gio.txt")"
    done
  done
}
# The list without the lines the install marked as its own (each follows its mark).
own_lines() { awk '/^# Added by the install of talvane/ { getline; next } { print }' "$1"; }
# The uninstall of the defaults alone (a step of README's uninstall), for PREFIX.
uninstall_defaults() {
  local into=$1
  shift
  (cd "$repo" && "$@" bash src/IPMHost/desktop/DefaultViewers.sh uninstall "$into") >"$tmp/uninstall.txt" 2>&1 ||
    fail "the uninstall of the defaults: $(cat "$tmp/uninstall.txt")"
}

# The install into the user's data home keeps the viewer and the user's own line, lists nothing
# of it for the uninstall's rm, and names no type as opened by nothing else; a double-click on a
# photo (gio open) starts the viewer.
viewer_kept "the install into the user's data home" "${user[@]}"
diff -u "$tmp/own-list" <(own_lines "$list") >&2 || fail "the install changed the user's own lines in $list"
! grep -q "No other program" "$tmp/install.txt" || fail "the install says a type has no other program: $(cat "$tmp/install.txt")"
for record in "$build/install_manifest_Unspecified.txt" "$prefix/share/talvane/install-record.txt"; do
  ! grep -F "mimeapps.list" "$record" || fail "$record lists mimeapps.list for the uninstall's rm"
done
cp "$prefix/share/talvane/samples/landscape.jpg" "$tmp/photos/holiday.jpg"
"${user[@]}" gio open "$tmp/photos/holiday.jpg" >"$tmp/gio-open.txt" 2>&1 || fail "gio open: $(cat "$tmp/gio-open.txt")"
until_true test -e "$tmp/viewed" || fail "a double-click on a photo did not start the viewer"
[ "$(cat "$tmp/viewed")" = "$tmp/photos/holiday.jpg" ] || fail "the viewer was given $(cat "$tmp/viewed")"
# Installed again: not a line more. README's uninstall leaves the list as the user had it.
cp "$list" "$tmp/installed-list"
install_into "$prefix" "$tmp/install-again.txt" "${user[@]}"
diff -u "$tmp/installed-list" "$list" >&2 || fail "a second install changed $list"
uninstall_defaults "$prefix" "${user[@]}"
cmp "$tmp/own-list" "$list" || fail "the uninstall did not leave $list as the user had it: $(cat "$list")"

# Where no other program opens a type (this user removed the viewers from BMP's list), the install
# names that type, with the command that makes the program its default, and the program is what
# a double-click opens.
printf '%s\n' "[Removed Associations]" "image/bmp=standin-viewer.desktop;vendor-viewer.desktop;" >"$tmp/config/mimeapps.list"
install_into "$prefix" "$tmp/install-alone.txt" "${user[@]}"
grep -q "^No other program opens image/bmp: " "$tmp/install-alone.txt" &&
  [ "$(grep '^  gio mime ' "$tmp/install-alone.txt")" = "  gio mime image/bmp talvane.desktop" ] ||
  fail "the install did not name image/bmp alone as opened by nothing else: $(cat "$tmp/install-alone.txt")"
"${user[@]}" gio mime image/bmp >"$tmp/gio.txt" 2>&1 || fail "gio mime image/bmp: $(cat "$tmp/gio.txt")"
head -n 1 "$tmp/gio.txt" | grep -q ': talvane\.desktop$' ||
  fail "the program is not the default for image/bmp where nothing else opens it: $(cat "$tmp/gio.txt")"
uninstall_defaults "$prefix" "${user[@]}"
cmp "$tmp/own-list" "$list" || fail "the uninstall did not leave $list as the user had it: $(cat "$list")"
rm "$tmp/config/mimeapps.list"

# A prefix every user shares, listed in their data folders before the viewer's, as /usr/local/share
# comes before /usr/share. Installed as root would, whose own ~/.config chose the program for JPEG:
# that counts for root alone. Another user's session keeps the viewer, and every desktop's
# session its own; a user whose own viewer is in their data home, read before the prefix, who
# chose nothing, keeps that viewer.
shared="$tmp/shared prefix"
admin=(env -i "HOME=$tmp/admin" "XDG_DATA_DIRS=$shared/share:$tmp/viewer" "TMPDIR=$tmp/tmp" "PATH=/usr/bin:/bin"
  "LANG=C.UTF-8")
printf '%s\n' "[Default Applications]" "image/jpeg=talvane.desktop" >"$tmp/admin/.config/mimeapps.list"
others=(env -i "HOME=$tmp/home" "XDG_CONFIG_HOME=$tmp/config" "XDG_DATA_HOME=$tmp/data"
  "XDG_DATA_DIRS=$shared/share:$tmp/viewer" "TMPDIR=$tmp/tmp" "PATH=/usr/bin:/bin" "LANG=C.UTF-8")
mine=(env -i "HOME=$tmp/home" "XDG_CONFIG_HOME=$tmp/config" "XDG_DATA_HOME=$tmp/mine"
  "XDG_DATA_DIRS=$shared/share:$tmp/viewer" "TMPDIR=$tmp/tmp" "PATH=/usr/bin:/bin" "LANG=C.UTF-8")
opened_with "$tmp/others-before.txt" "${others[@]}"
opened_with "$tmp/mine-before.txt" "${mine[@]}"
grep -qxF "no desktop image/jpeg: own-viewer.desktop" "$tmp/mine-before.txt" ||
  fail "the fixture is not as meant: the user's own viewer does not open JPEG: $(cat "$tmp/mine-before.txt")"
install_into "$shared" "$tmp/install-shared.txt" "${admin[@]}"
viewer_kept "the install into a shared prefix" "${others[@]}"
same_as_before "the install into a shared prefix" "$tmp/others-before.txt" "${others[@]}"
same_as_before "for a user with a viewer of their own, the install into a shared prefix" "$tmp/mine-before.txt" "${mine[@]}"
cp "$shared/share/applications/mimeapps.list" "$tmp/installed-list"
install_into "$shared" "$tmp/install-shared-again.txt" "${admin[@]}"
diff -u "$tmp/installed-list" "$shared/share/applications/mimeapps.list" >&2 || fail "a second install changed the shared list"
uninstall_defaults "$shared" "${admin[@]}"
[ ! -e "$shared/share/applications/mimeapps.list" ] ||
  fail "the uninstall left the list the install made: $(cat "$shared/share/applications/mimeapps.list")"

# What may stand at the list's name: DefaultViewers.sh as the install runs it, in a prefix that
# holds the entry alone, in the user's session. viewers NAME install|uninstall PREFIX ENV...: it
# ends within the limit (a wait on a FIFO would not); its output in $tmp/NAME.txt, its status in
# $status.
viewers() {
  local name=$1 step=$2 into=$3
  shift 3
  status=0
  (cd "$repo" && timeout "$limit" "$@" bash src/IPMHost/desktop/DefaultViewers.sh "$step" "$into") >"$tmp/$name.txt" 2>&1 ||
    status=$?
  ((status != 124)) || fail "$name: DefaultViewers.sh $step still runs after $limit s: $(cat "$tmp/$name.txt")"
}
faults="$tmp/faults"
mkdir -p "$faults/share/applications"
cp "$prefix/share/applications/talvane.desktop" "$faults/share/applications/"
update-desktop-database "$faults/share/applications"
at_faults=("${user[@]}" "XDG_DATA_HOME=$faults/share")
flist="$faults/share/applications/mimeapps.list"
# A FIFO: passed over with a word, at the install and at the uninstall, and left there.
mkfifo "$flist"
viewers fifo-install install "$faults" "${at_faults[@]}"
((status == 0)) && grep -qF "$flist is a FIFO" "$tmp/fifo-install.txt" ||
  fail "with a FIFO at the list's name, the install (status $status) said: $(cat "$tmp/fifo-install.txt")"
viewers fifo-uninstall uninstall "$faults" "${at_faults[@]}"
((status == 0)) || fail "with a FIFO at the list's name, the uninstall failed: $(cat "$tmp/fifo-uninstall.txt")"
[ -p "$flist" ] || fail "the FIFO at the list's name is gone"
rm "$flist"
# A link to no file: passed over with a word, never written through. Where an earlier install
# wrote through such a link (the list it makes, at the link's target), the uninstall removes that
# list and keeps the link.
target="$tmp/list-elsewhere"
ln -s "$target" "$flist"
viewers link-install install "$faults" "${at_faults[@]}"
((status == 0)) || fail "with a link at the list's name, the install failed: $(cat "$tmp/link-install.txt")"
[ ! -e "$target" ] || fail "the install wrote through the link at the list's name: $(cat "$target")"
[ "$(readlink -- "$flist")" = "$target" ] || fail "the install replaced the link at the list's name"
grep -qF "$flist is a symbolic link" "$tmp/link-install.txt" ||
  fail "the install did not say it passed over the link: $(cat "$tmp/link-install.txt")"
rm "$flist"
viewers made-install install "$faults" "${at_faults[@]}"
((status == 0)) || fail "the install into a prefix with no list failed: $(cat "$tmp/made-install.txt")"
mv "$flist" "$target"
ln -s "$target" "$flist"
viewers link-uninstall uninstall "$faults" "${at_faults[@]}"
((status == 0)) || fail "with a link at the list's name, the uninstall failed: $(cat "$tmp/link-uninstall.txt")"
[ "$(readlink -- "$flist")" = "$target" ] || fail "the uninstall removed the user's link at the list's name"
[ ! -e "$target" ] || fail "the uninstall left the list an earlier install made through the link: $(cat "$target")"
rm "$flist"
# As root (an install with sudo into a user's prefix): a list the install makes gets the prefix
# folder's owner; one it adds to keeps its owner and permissions, through the uninstall too.
if ((EUID == 0)); then
  chown 4242:4343 "$faults"
  viewers owner-install install "$faults" "${at_faults[@]}"
  [ "$(stat -c %u:%g "$flist")" = 4242:4343 ] ||
    fail "as root, the install made $flist owned by $(stat -c %U:%G "$flist"), not by the prefix's owner"
  rm "$flist"
  printf '%s\n' "[Default Applications]" "text/plain=standin-viewer.desktop" >"$flist"
  cp "$flist" "$tmp/faults-own-list"
  chown 4444:4545 "$flist"
  chmod 640 "$flist"
  viewers owner-add install "$faults" "${at_faults[@]}"
  grep -q "^# Added by the install of talvane" "$flist" || fail "the install added nothing to $flist: $(cat "$tmp/owner-add.txt")"
  [ "$(stat -c %u:%g:%a "$flist")" = 4444:4545:640 ] ||
    fail "as root, the install changed the owner or permissions of $flist to $(stat -c %u:%g:%a "$flist")"
  viewers owner-back uninstall "$faults" "${at_faults[@]}"
  cmp "$tmp/faults-own-list" "$flist" || fail "the uninstall did not leave $flist as the user had it: $(cat "$flist")"
  [ "$(stat -c %u:%g:%a "$flist")" = 4444:4545:640 ] ||
    fail "as root, the uninstall changed the owner or permissions of $flist to $(stat -c %u:%g:%a "$flist")"
  rm "$flist"
else
  echo "not root: the owner of a list written as root is not tested here"
fi
# A full disk (a small file system, filled): the install and the uninstall fail saying why, the
# list stays as it was, and nothing is left beside it. The failed install leaves the program as
# what a double-click opens: it says so, with the commands that bring the viewer back, and they do.
mkdir "$tmp/full"
if ((EUID == 0)) && mount -t tmpfs -o size=256k tlv-install-test "$tmp/full" 2>"$tmp/mount.txt"; then
  full="$tmp/full/prefix"
  mkdir -p "$full/share/applications"
  cp "$faults/share/applications/"{talvane.desktop,mimeinfo.cache} "$full/share/applications/"
  printf '%s\n' "[Default Applications]" "text/plain=standin-viewer.desktop" >"$full/share/applications/mimeapps.list"
  at_full=("${user[@]}" "XDG_DATA_HOME=$full/share")
  # full_disk NAME install|uninstall: on the filled disk, that step fails as it should.
  full_disk() {
    cp "$full/share/applications/mimeapps.list" "$tmp/full-list"
    cat /dev/zero >"$tmp/full/filler" 2>/dev/null || true
    viewers "$1" "$2" "$full" "${at_full[@]}"
    rm "$tmp/full/filler"
    ((status != 0)) || fail "on a full disk, the $2 ended as if it had written the list: $(cat "$tmp/$1.txt")"
    grep -qF "could not write $full/share/applications/mimeapps.list: No space left on device" "$tmp/$1.txt" ||
      fail "on a full disk, the $2 said: $(cat "$tmp/$1.txt")"
    cmp "$tmp/full-list" "$full/share/applications/mimeapps.list" || fail "on a full disk, the $2 changed the list"
    [ "$(cd "$full/share/applications" && ls -A)" = "$(printf '%s\n' mimeapps.list mimeinfo.cache talvane.desktop)" ] ||
      fail "on a full disk, the $2 left beside the list: $(ls -A "$full/share/applications")"
  }
  full_disk full-install install
  for type in image/jpeg image/png image/tiff image/bmp; do
    grep -qxF "  gio mime $type standin-viewer.desktop" "$tmp/full-install.txt" ||
      fail "on a full disk, the install did not say how to open $type with the viewer again: $(cat "$tmp/full-install.txt")"
  done
  ! grep -q "^-- Keeping" "$tmp/full-install.txt" ||
    fail "on a full disk, the install said it kept a viewer it could not keep: $(cat "$tmp/full-install.txt")"
  # The commands as printed, in the user's session: the viewer opens every type again.
  while read -r -a command; do
    "${at_full[@]}" "${command[@]}" >"$tmp/gio.txt" 2>&1 || fail "${command[*]}: $(cat "$tmp/gio.txt")"
  done < <(sed -n 's/^  gio mime /gio mime /p' "$tmp/full-install.txt")
  viewer_kept "the commands a failed install printed" "${at_full[@]}"
  rm "$tmp/config/mimeapps.list"
  viewers full-room install "$full" "${at_full[@]}"
  grep -q "^# Added by the install of talvane" "$full/share/applications/mimeapps.list" ||
    fail "with room, the install added nothing: $(cat "$tmp/full-room.txt")"
  full_disk full-uninstall uninstall
  umount "$tmp/full"
else
  echo "no full disk tested here (a tmpfs is mounted as root only): $(cat "$tmp/mount.txt" 2>/dev/null)"
fi

# install.sh's first line tells how to start the program as things stand: by its full path and
# not from the menu while the prefix's bin is off PATH and its share outside the data folders,
# by its name and from the menu once both are in. Run from a copy of the scripts whose build
# step and cmake do nothing (the files are in place already).
mkdir -p "$tmp/repo/scripts" "$tmp/nocmake"
cp "$repo/scripts/install.sh" "$tmp/repo/scripts/"
printf '#!/bin/sh\n' | tee "$tmp/repo/scripts/build-program.sh" >"$tmp/nocmake/cmake"
chmod +x "$tmp/nocmake/cmake"
first_line() {
  env -i "HOME=$tmp/home" "PATH=$tmp/nocmake:$1" "XDG_DATA_DIRS=$2" bash "$tmp/repo/scripts/install.sh" "$prefix" \
    >"$tmp/install-lines.txt" 2>&1 || fail "install.sh: $(cat "$tmp/install-lines.txt")"
  head -n 1 "$tmp/install-lines.txt"
}
resolved=$(realpath -m -- "$prefix")
line=$(first_line /usr/bin:/bin /usr/share)
[ "$line" = "install.sh: installed in $resolved; start it with: \"$resolved/bin/talvane\" photo.jpg" ] ||
  fail "install.sh, its bin off PATH and share outside the data folders, begins: $line"
line=$(first_line "$prefix/bin:/usr/bin:/bin" "$prefix/share:/usr/share")
[ "$line" = "install.sh: installed in $resolved; start it with: talvane photo.jpg (or from the desktop's menu)" ] ||
  fail "install.sh, its bin on PATH and share among the data folders, begins: $line"

# A user's session, all of it in the scratch folder, whose data folders are the prefix's (as
# XDG_DATA_DIRS names them when the prefix is added) and whose PATH lacks the prefix's bin,
# as on a first install. A stand-in for the web browser notes what it is asked to open (the
# data folders name no browser, so the toolkit falls back to xdg-open).
cat >"$tmp/fakebin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$1" >"$tmp/opened.part" && /bin/mv "$tmp/opened.part" "$tmp/opened"
EOF
chmod +x "$tmp/fakebin/xdg-open"
desk=(env -i "HOME=$tmp/home" "XDG_CONFIG_HOME=$tmp/config" "XDG_DATA_HOME=$tmp/data"
  "XDG_DATA_DIRS=$prefix/share" "XDG_CACHE_HOME=$tmp/cache" "XDG_RUNTIME_DIR=$tmp/runtime"
  "TMPDIR=$tmp/tmp" "PATH=$tmp/fakebin:/usr/bin:/bin" "LANG=C.UTF-8" "NO_AT_BRIDGE=1" "DISPLAY=$DISPLAY")
[ -z "${XAUTHORITY:-}" ] || desk+=("XAUTHORITY=$XAUTHORITY")

# A desk as a user's: a window manager, which also keeps the display up between the
# program's starts (the display ends when its last client leaves).
openbox --startup "touch $tmp/wm-started" >"$tmp/openbox.txt" 2>&1 &
wm=$!
until_true test -e "$tmp/wm-started" || fail "openbox did not start: $(cat "$tmp/openbox.txt")"
# The pointer off every window, so that no tooltip comes up.
xdotool mousemove 0 0

program=""
# start NAME ARGS...: the installed program by its name, from another folder (the session's
# PATH with the prefix's bin, as after the next login).
start() {
  local name=$1
  shift
  (cd "$tmp/elsewhere" && exec "${desk[@]}" "PATH=$prefix/bin:$tmp/fakebin:/usr/bin:/bin" talvane "$@") \
    >"$tmp/program-$name.txt" 2>&1 &
  program=$!
  pids+=("$program")
}
# menu NAME ARGS...: the entry started as the desktop's menu or "Open with" starts it (GIO
# runs its Exec line, with the files given), from another folder, the prefix's bin off PATH.
# GIO leaves the program running on its own: it is found by its instance lock, which holds
# its process id.
lock="$tmp/runtime/talvane/TLV3Vuvorova-$(id -un)"
menu() {
  local name=$1
  shift
  (cd "$tmp/elsewhere" && exec "${desk[@]}" gio launch "$entry" "$@") >"$tmp/program-$name.txt" 2>&1 ||
    fail "gio launch $*: $(cat "$tmp/program-$name.txt")"
}
# The process id in the instance lock, when that process runs.
lock_holder() {
  local pid
  pid=$(tr -d '\0' <"$lock" 2>/dev/null) && [[ "$pid" =~ ^[0-9]+$ ]] && alive "$pid" && echo "$pid"
}
# Whether process $1 runs (one that ended and was not reaped yet does not).
alive() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null) && [[ "$state" != Z* ]]
}
running() { alive "$program"; }
# The program's windows on the screen with the application's title: its main window and its
# dialogs (a tooltip is a window of the program's too, named otherwise). A search that failed
# lists none: every wait on it goes on.
windows() {
  "$find_windows" --pid "$program" --name "Talvane Pro 3.0" || true
}
window_count() { windows | grep -c . || true; }
# Until the program shows COUNT such windows; fails at once when it ends first.
until_windows() {
  until_true eval '! running || (($(window_count) >= '"$1"'))' || fail "no window after $limit s"
  running || fail "the program ended before its window came"
}
# Whether the program's working copy of one of these photos (made when a photo is first
# shown) holds that photo's bytes: the program read it for its window.
shown() {
  local copy photo
  for copy in "$tmp"/tmp/tlv-work-"$program"-*/QelSoftTLV"$program"_*; do
    for photo in "$@"; do cmp -s "$copy" "$photo" && return 0; done
  done
  return 1
}
active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
# Asks the window manager to make window $1 the active one until it is (a call that failed
# is made again); false once the limit has passed.
activated() { xdotool windowactivate --sync "$1" 2>/dev/null && active "$1"; }
activate() { until_true activated "$1"; }
copy_folders() { compgen -G "$tmp/cache/talvane/samples-*" || true; }

# The window with the photo given.
cp "$prefix/share/talvane/samples/landscape.jpg" "$tmp/photos/photo.jpg"
cp "$tmp/photos/photo.jpg" "$tmp/original.jpg"
cp "$prefix/share/talvane/samples/landscape.png" "$tmp/photos/second.png"
start photo "$tmp/photos/photo.jpg"
until_windows 1
main=$(windows | head -n 1)
until_true shown "$tmp/photos/photo.jpg" || fail "the window did not open photo.jpg"

# Help, pressed where the button row puts it: its first button, at the window's bottom left
# (the row is 39 pixels high, the button 4 pixels in from the left).
geometry=""
until_true eval 'geometry=$("$find_windows" --pid "$program" --geometry | grep "^$main ")' ||
  fail "the window $main is not on the screen"
read -r _ x y _ height <<<"$geometry"
xdotool mousemove --sync $((x + 20)) $((y + height - 20)) click 1 mousemove 0 0
# Until the browser has the page, or a message says where the guide is (a window of another title).
until_true eval '[ -s "$tmp/opened" ] || (($("$find_windows" --pid "$program" | grep -c .) > 1)) || ! running' ||
  fail "Help did nothing"
[ -s "$tmp/opened" ] || fail "Help opened no browser (a message came instead?)"
# The toolkit hands xdg-open the page as a path (or as a file URL).
url=$(head -n 1 "$tmp/opened")
guide=$(realpath -e -- "${url#file://}") || fail "Help opened $url, which is no file"
[ "$guide" = "$(realpath "$prefix/share/talvane/Help/index.html")" ] || fail "Help opened $guide, not the installed guide"

# Another program's window takes the keyboard, as when the user turns to the desktop's menu.
other_window() {
  display -title "another program" "$prefix/share/icons/hicolor/64x64/apps/talvane.png" >"$tmp/display.txt" 2>&1 &
  other_pid=$!
  pids+=("$other_pid")
  until_true eval 'other=$("$find_windows" --name "another program" | head -n 1); [ -n "$other" ]' ||
    fail "the other window did not come: $(cat "$tmp/display.txt")"
  activate "$other" || fail "the other window did not become the active one"
}
other_window
# The menu used again while the window is open: the window comes to the front with the
# keyboard; nothing is handed over and no copies of the samples are made.
menu later
until_true grep -qF "open already" "$tmp/program-later.txt" || fail "the later start did not say the window is open already"
until_true active "$main" || fail "the window did not come to the front (active: $(xdotool getactivewindow))"
[ -z "$(copy_folders)" ] || fail "a later start made copies of the samples: $(copy_folders)"
# "Open with" while it is open: the photo is handed over and the window comes to the front.
activate "$other" || fail "the other window did not take the keyboard back"
menu handed "$tmp/photos/second.png"
until_true grep -qF "handed 1 image" "$tmp/program-handed.txt" || fail "the photo was not handed over"
until_true active "$main" || fail "the window did not come to the front with the photo handed over"
until_true shown "$tmp/photos/second.png" || fail "the window did not take second.png"
kill "$other_pid" 2>/dev/null || true

activate "$main" || fail "the window did not take the keyboard for Escape"
xdotool key Escape
until_true eval '! running' || fail "Escape did not end the program"
wait "$program" || fail "the program ended with status $? after Escape"
cmp -s "$tmp/photos/photo.jpg" "$tmp/original.jpg" || fail "Cancel changed the photo"

# Three starts from the menu without images: each opens copies of the installed samples in a
# fresh folder of the cache, with a note over the window saying where (a second window of the
# application's title); the folder of a closed window goes at the next such start, so the
# cache keeps one. While a window is open, the menu used again adds none and removes none.
for round in 1 2 3; do
  before=$(tr -d '\0' <"$lock" 2>/dev/null || true)
  menu "samples-$round"
  until_true eval 'program=$(lock_holder) && [ "$program" != "$before" ]' || fail "start $round did not start"
  pids+=("$program")
  until_windows 2
  mapfile -t copies < <(copy_folders)
  ((${#copies[@]} == 1)) || fail "start $round: not one folder of copies in the cache: ${copies[*]}"
  for s in $samples; do
    cmp "$prefix/share/talvane/samples/$s" "${copies[0]}/$s" || fail "the copy of $s differs"
  done
  until_true shown "${copies[0]}"/* || fail "the window did not open the copies"
  grep -qF "copies of the sample photographs in ${copies[0]}" "$tmp/program-samples-$round.txt" ||
    fail "the terminal was not told where the copies are"
  if ((round == 1)); then
    menu "samples-again"
    until_true grep -qF "open already" "$tmp/program-samples-again.txt" || fail "the later start did not say so"
    [ "$(copy_folders)" = "${copies[0]}" ] || fail "a start while the window is open changed the copies: $(copy_folders)"
  fi
  kill -TERM "$program"
  # Gone, not merely ended: the instance lock counts a process not reaped yet as running.
  until_true eval '! ps -p "$program" >/dev/null' || fail "the program did not end on SIGTERM"
done
for s in $samples; do
  cmp "$build/src/IPMHost/samples/$s" "$prefix/share/talvane/samples/$s" || fail "the installed $s changed"
done

# README's uninstall, as written there for ~/.local, for each prefix. The user's, installed
# several times and before the shared one: everything the installs put there goes, with the
# folders they made, and the prefix is as the user had it, but for what they put there or changed
# since, which stays with the folders that hold it: a picture of theirs beside the icon, a sample
# they changed, a FIFO where the guide was.
uninstall_line='bash src/IPMHost/desktop/Uninstall.sh ~/.local'
grep -qxF "$uninstall_line" "$repo/README.md" || fail "README's uninstall lacks the line: $uninstall_line"
readme_uninstall() {
  local into=$1 out=$2
  shift 2
  (cd "$repo" && timeout "$limit" "$@" bash src/IPMHost/desktop/Uninstall.sh "$into") >"$out" 2>&1 ||
    fail "README's uninstall of $into: $(cat "$out")"
}
theirs="$prefix/share/icons/hicolor/48x48/apps/theirs.png"
cp "$prefix/share/icons/hicolor/48x48/apps/talvane.png" "$theirs"
changed="$prefix/share/talvane/samples/landscape.jpg"
printf 'changed' >>"$changed"
guide="$prefix/share/talvane/Help/index.html"
rm "$guide"
mkfifo "$guide"
readme_uninstall "$prefix" "$tmp/uninstall-user.txt" "${user[@]}"
for line in "-- Left as it is: $changed (changed since the install)" "-- Left as it is: $guide (a FIFO)"; do
  grep -qxF -- "$line" "$tmp/uninstall-user.txt" || fail "README's uninstall did not say '$line': $(cat "$tmp/uninstall-user.txt")"
done
{
  cat "$tmp/prefix-before.txt"
  for path in "$theirs" "$changed" "$guide"; do
    rel=${path#"$prefix"/}
    if [ -p "$path" ]; then echo "p ./$rel"; else echo "f ./$rel"; fi
    while [[ "$rel" == */* ]]; do
      rel=${rel%/*}
      echo "d ./$rel"
    done
  done
} | sort -u >"$tmp/prefix-expected.txt"
tree "$prefix" >"$tmp/prefix-after.txt"
diff -u "$tmp/prefix-expected.txt" "$tmp/prefix-after.txt" >&2 ||
  fail "after README's uninstall, the prefix is not as the user had it with what they put there (above)"
cmp "$tmp/own-list" "$list" || fail "README's uninstall did not leave $list as the user had it: $(cat "$list")"
# The shared prefix, which the install made: gone.
readme_uninstall "$shared" "$tmp/uninstall-shared.txt" "${admin[@]}"
[ ! -e "$shared" ] || fail "README's uninstall left of the shared prefix: $(tree "$shared")"
[ -d "$tmp" ] || fail "README's uninstall removed the folder that held the shared prefix"

# No toolkit warning reached the terminal of any start.
warned=$(grep -hE 'Gtk-(CRITICAL|WARNING)' "$tmp"/program-*.txt || true)
[ -z "$warned" ] || fail "the program printed the toolkit's warnings on its terminal: $warned"

echo "installed, validated, started: window, photo, guide, front window and samples found; uninstalled"
