#!/usr/bin/env bash
# An installed copy as a user meets it: installed into a prefix of root's, run by the user "nobody"
# with a config folder of their own. The settings come from the user's config folder, the shipped entity list is
# used until the user has a list of their own, nothing is written under the prefix (by root
# neither, whose files are in its own config folder), the installed desktop entry, metadata and
# man page validate, and the installed entry never becomes the program for text files.
# A copy is installed only in the prefix fixed at build time (INSTALL_PREFIX): the test installs into
# a folder of its own and, in a mount namespace of its own, puts that folder over the prefix. That
# needs root (otherwise the test is skipped, exit code 77), and a prefix other than / and /usr.
#   installed_copy_test.sh BUILD_DIR INSTALL_PREFIX
set -euo pipefail
build=$1
installed=$2
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
if [ "${3:-}" != --in-namespace ]; then
  skip() {
    echo "skipped: $*"
    exit 77
  }
  [ "$(id -u)" -eq 0 ] || skip "needs root to put the installed copy over $installed"
  case "$installed" in / | /usr | /usr/) skip "the install prefix $installed cannot be covered" ;; esac
  [ -d "$installed" ] || skip "the install prefix $installed does not exist"
  command -v unshare >/dev/null || skip "unshare (util-linux) is missing"
  exec unshare --mount --propagation private "$0" "$build" "$installed" --in-namespace
fi
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
chmod 755 "$work"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
mount --bind "$prefix" "$installed"
home=$work/home
mkdir -p "$home"
user_env=(env -i HOME="$home" XDG_CONFIG_HOME="$home/config" PATH=/usr/bin:/bin
  QT_QPA_PLATFORM=offscreen)
command -v runuser >/dev/null || fail "runuser (util-linux) is needed to run as nobody"
chmod -R a+rX,go-w "$prefix"
chown nobody "$home"
as_user() { runuser -u nobody -- "${user_env[@]}" "$@"; }
program=$installed/bin/quillpress
touch "$work/before"

# The window's module, with a build that has one, in a library folder of its own.
if [ -f "$build/quillpress-qt.so" ]; then
  [ -n "$(find "$prefix/lib" -path '*/quillpress/quillpress-qt.so')" ] || fail "no window module"
fi

# The files it will use.
help=$(as_user "$program" --help </dev/null)
grep -qF "Settings file: $home/config/quillpress/quillpress.ini" <<<"$help" || fail "settings: $help"
grep -qF "Entity list:   $installed/share/quillpress/quillpress.ent" <<<"$help" || fail "list: $help"

# Options saved by the user (as the window would), read from the user's folder: the shipped list.
as_user mkdir -p "$home/config/quillpress"
printf '[Main]\r\nEntities=1\r\n' | as_user tee "$home/config/quillpress/quillpress.ini" >/dev/null
printf 'caf\xe9\r\n' | as_user tee "$home/notes.txt" >/dev/null
as_user "$program" "$home/notes.txt" </dev/null
grep -qF '<p>caf&eacute;</p>' "$home/notes.html" || fail "shipped list not used"

# The user's own list, once it exists.
printf '\xe9\tE-ACUTE\r\n' | as_user tee "$home/config/quillpress/quillpress.ent" >/dev/null
rm "$home/notes.html"
as_user "$program" "$home/notes.txt" </dev/null
grep -qF '<p>cafE-ACUTE</p>' "$home/notes.html" || fail "the user's list not used"

# Root, which may write to the prefix, keeps its settings in its own config folder too, also with
# a user's environment (sudo -E).
root_home=$(getent passwd root | cut -d: -f6)
for root_env in "HOME=$root_home" "HOME=$home"; do
  help=$(env -i "$root_env" PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen "$program" --help </dev/null)
  grep -qF "Settings file: $root_home/.config/quillpress/quillpress.ini" <<<"$help" ||
    fail "root ($root_env): $help"
done
printf 'as root\r\n' >"$work/root.txt"
env -i HOME="$root_home" PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen "$program" "$work/root.txt" \
  </dev/null
grep -qF '<p>as root</p>' "$work/root.html" || fail "root's conversion"

# Nothing new under the prefix.
changed=$(find "$prefix" -newer "$work/before" -print)
[ -z "$changed" ] || fail "written under the prefix: $changed"

# The desktop entry, the metadata and the man page.
entry="$prefix/share/applications/example.orrinvale.quillpress.desktop"
desktop-file-validate "$entry"
# A selection of several files goes to one process.
grep -qx 'Exec=quillpress %F' "$entry" || fail "Exec does not take a list of files"
grep -qx 'TryExec=quillpress' "$entry" || fail "no TryExec"
# Listed in the menu, never offered as the program that opens text files.
! grep -q '^MimeType=' "$entry" || fail "the entry declares MIME types"
appstreamcli validate --no-net "$prefix/share/metainfo/example.orrinvale.quillpress.metainfo.xml" \
  >/dev/null || fail "metadata"
[ -f "$prefix/share/icons/hicolor/scalable/apps/quillpress.svg" ] || fail "icon"
for size in 16 24 32 48 64 128 256; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/quillpress.png"
  file "$png" | grep -qF "PNG image data, $size x $size" || fail "icon $size: $(file "$png")"
done
warnings=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/quillpress.1.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man page: $warnings"
gzip -t "$prefix/share/doc/quillpress/changelog.gz" || fail "changelog"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$prefix/share/doc/quillpress/copyright" || fail "copyright"

# The program for text files, as xdg-mime and gio name it, is the same before and after the
# installation: the editor where there is one, none where there is not. The system's data is the
# test's own (a copy of the installed entry, so that its MIME cache is not written under the
# prefix).
if command -v xdg-mime >/dev/null && command -v gio >/dev/null; then
  handlers() { # SYSTEM_DATA_DIRS
    env -i HOME="$home" PATH=/usr/bin:/bin XDG_CONFIG_HOME="$work/mimeconfig" \
      XDG_CONFIG_DIRS="$work/mimeconfig" XDG_DATA_HOME="$work/mimedata" XDG_DATA_DIRS="$1" \
      sh -c 'echo "default: $(xdg-mime query default text/plain)"; gio mime text/plain' 2>&1
  }
  for editor in yes no; do
    system=$work/system-$editor
    mkdir -p "$system/before/applications" "$system/after/applications"
    if [ $editor = yes ]; then
      printf '[Desktop Entry]\nType=Application\nName=Editor\nExec=cat %%f\nMimeType=text/plain;\n' |
        tee "$system/before/applications/editor.desktop" >"$system/after/applications/editor.desktop"
    fi
    cp "$entry" "$system/after/applications/"
    update-desktop-database "$system/before/applications"
    update-desktop-database "$system/after/applications"
    before=$(handlers "$system/before")
    after=$(handlers "$system/after")
    [ "$before" = "$after" ] || fail "text/plain with editor=$editor: before: $before; after: $after"
    ! grep -q quillpress <<<"$after" || fail "quillpress handles text/plain: $after"
  done
else
  echo "xdg-mime or gio missing: the text/plain default is not checked" >&2
fi
echo "installed copy: ok"
