#!/usr/bin/env bash
# InstallTest.sh BUILD_DIR: the install step as a user meets it. `cmake --install` of this build
# into a scratch prefix; the layout the program and a desktop look for; the desktop entry
# validated; then the installed program started by its name from another folder: its window
# opens with the photo given, Help hands the installed guide to the browser, Escape closes it,
# and a start without images (a desktop menu's) opens copies of the installed samples with a
# note. Runs on a display of its own (scripts/with-display.sh). Every wait ends on what it waits
# for; the limit only stops a hang.
set -euo pipefail
build=$(realpath -- "$1")
limit=120

tmp=$(mktemp -d "${TMPDIR:-/tmp}/tlv-install.XXXXXX")
program=""
wm=""
cleanup() {
  local p
  for p in $program $wm; do
    kill -KILL "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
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
for tool in xdotool openbox desktop-file-validate update-desktop-database identify; do
  command -v "$tool" >/dev/null || fail "$tool is missing: scripts/install-deps.sh installs it"
done

# Every file of ours (none has a component of its own); the component keeps the file list
# apart from install_manifest.txt, the list of a user's own install from this tree that
# README's uninstall reads.
prefix="$tmp/prefix"
cmake --install "$build" --prefix "$prefix" --component Unspecified >"$tmp/install.txt" ||
  fail "cmake --install: $(cat "$tmp/install.txt")"

# The layout, file by file: the program, its guide and samples, the desktop entry and the icons.
[ -d "$build/src/IPMHost/samples" ] || fail "no samples in the build: build the target talvane_installed_files"
samples=$(cd "$build/src/IPMHost/samples" && ls)
sizes="16 24 32 48 64 128 256"
{
  echo bin/talvane
  echo share/applications/talvane.desktop
  echo share/applications/mimeinfo.cache
  for size in $sizes; do echo "share/icons/hicolor/${size}x$size/apps/talvane.png"; done
  echo share/talvane/Help/index.html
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
for line in "Exec=talvane %F" "Icon=talvane" "Type=Application" "Categories=Graphics;.*"; do
  grep -qx "$line" "$entry" || fail "the desktop entry lacks $line"
done
# "Open with" offers what the folder's cache names for a type.
for type in image/jpeg image/png image/tiff image/bmp; do
  grep -qE "^$type=(.*;)?talvane\.desktop;" "$prefix/share/applications/mimeinfo.cache" ||
    fail "the program is not offered to open $type"
done

# A desk as a user's: a window manager, which also keeps the display up between the
# program's starts (the display ends when its last client leaves).
openbox --startup "touch $tmp/wm-started" >"$tmp/openbox.txt" 2>&1 &
wm=$!
until_true test -e "$tmp/wm-started" || fail "openbox did not start: $(cat "$tmp/openbox.txt")"
# The pointer off every window, so that no tooltip comes up.
xdotool mousemove 0 0

# A user's session, all of it in the scratch folder: a PATH with the prefix's bin and a stand-in
# for the web browser that notes what it is asked to open (the data folders name no browser,
# so the toolkit falls back to xdg-open).
mkdir -p "$tmp"/{home,config,data,share,cache,tmp,elsewhere,photos,fakebin}
mkdir -m 0700 "$tmp/runtime"
cat >"$tmp/fakebin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$1" >"$tmp/opened.part" && /bin/mv "$tmp/opened.part" "$tmp/opened"
EOF
chmod +x "$tmp/fakebin/xdg-open"
session=(env -i "HOME=$tmp/home" "XDG_CONFIG_HOME=$tmp/config" "XDG_DATA_HOME=$tmp/data"
  "XDG_DATA_DIRS=$tmp/share" "XDG_CACHE_HOME=$tmp/cache" "XDG_RUNTIME_DIR=$tmp/runtime"
  "TMPDIR=$tmp/tmp" "PATH=$prefix/bin:$tmp/fakebin" "LANG=C.UTF-8" "NO_AT_BRIDGE=1" "DISPLAY=$DISPLAY")
[ -z "${XAUTHORITY:-}" ] || session+=("XAUTHORITY=$XAUTHORITY")

# start NAME ARGS...: the installed program by its name, from another folder.
start() {
  local name=$1
  shift
  (cd "$tmp/elsewhere" && exec "${session[@]}" talvane "$@") >"$tmp/program-$name.txt" 2>&1 &
  program=$!
}
running() { kill -0 "$program" 2>/dev/null; }
# The program's windows on the screen with the application's title: its main window and its
# dialogs (a tooltip is a window of the program's too, named otherwise).
windows() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$program" 2>/dev/null); do
    [[ "$(xdotool getwindowname "$w" 2>/dev/null)" == "Talvane Pro"* ]] && echo "$w"
  done
  return 0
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
# Escape, typed to the main window, is Cancel: the program ends, writing nothing.
cancel() {
  xdotool windowactivate --sync "$1" key Escape
  until_true eval '! running' || fail "Escape did not end the program"
  wait "$program" || fail "the program ended with status $? after Escape"
  program=""
}

# The window with the photo given.
cp "$prefix/share/talvane/samples/landscape.jpg" "$tmp/photos/photo.jpg"
cp "$tmp/photos/photo.jpg" "$tmp/original.jpg"
start photo "$tmp/photos/photo.jpg"
until_windows 1
main=$(windows | head -n 1)
until_true shown "$tmp/photos/photo.jpg" || fail "the window did not open photo.jpg"

# Help, pressed where the button row puts it: its first button, at the window's bottom left
# (the row is 39 pixels high, the button 4 pixels in from the left).
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove --sync $((X + 20)) $((Y + HEIGHT - 20)) click 1 mousemove 0 0
# Until the browser has the page, or a message says where the guide is (a window of another title).
until_true eval '[ -s "$tmp/opened" ] || (($(xdotool search --onlyvisible --pid "$program" | grep -c .) > 1)) || ! running' ||
  fail "Help did nothing"
[ -s "$tmp/opened" ] || fail "Help opened no browser (a message came instead?)"
# The toolkit hands xdg-open the page as a path (or as a file URL).
url=$(head -n 1 "$tmp/opened")
guide=$(realpath -e -- "${url#file://}") || fail "Help opened $url, which is no file"
[ "$guide" = "$(realpath "$prefix/share/talvane/Help/index.html")" ] || fail "Help opened $guide, not the installed guide"

# The menu used again while the window is open: a start without images hands nothing over and
# makes no copies of the samples.
(cd "$tmp/elsewhere" && exec "${session[@]}" talvane) >"$tmp/program-later.txt" 2>&1 &
later=$!
until_true eval '! kill -0 '"$later"' 2>/dev/null' || fail "the later start did not end"
wait "$later" || fail "the later start ended with status $?"
grep -qF "open already" "$tmp/program-later.txt" || fail "the later start did not say the window is open already"
! compgen -G "$tmp/cache/talvane/samples-*" >/dev/null || fail "a later start made copies of the samples"

cancel "$main"
cmp -s "$tmp/photos/photo.jpg" "$tmp/original.jpg" || fail "Cancel changed the photo"

# A start without images: copies of the installed samples in a fresh folder of the cache, and
# a note over the window saying where (a second window of the application's title).
start samples
until_windows 2
copies=("$tmp"/cache/talvane/samples-*)
((${#copies[@]} == 1)) && [ -d "${copies[0]}" ] || fail "no one folder of copies in the cache: ${copies[*]}"
for s in $samples; do
  cmp "$prefix/share/talvane/samples/$s" "${copies[0]}/$s" || fail "the copy of $s differs"
done
until_true shown "${copies[0]}"/* || fail "the window did not open the copies"
grep -qF "copies of the sample photographs in ${copies[0]}" "$tmp/program-samples.txt" ||
  fail "the terminal was not told where the copies are"
kill -TERM "$program"
wait "$program" 2>/dev/null || true
program=""
for s in $samples; do
  cmp "$build/src/IPMHost/samples/$s" "$prefix/share/talvane/samples/$s" || fail "the installed $s changed"
done
echo "installed, validated, started: window, photo, guide and samples found"
