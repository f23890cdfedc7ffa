#!/usr/bin/env bash
# An installed copy as a user meets it: installed into a prefix the user may not write to, run by
# an unprivileged user with a config folder of their own (as root: the prefix is root's and the
# program runs as the user "nobody"; as anyone else: the prefix is made read-only and the program
# runs as that user). The settings come from the user's config folder, the shipped entity list is
# used until the user has a list of their own, nothing is written under the prefix, and the
# installed desktop entry, metadata and man page validate.
#   installed_copy_test.sh BUILD_DIR
set -euo pipefail
build=$1
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
chmod 755 "$work"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
home=$work/home
mkdir -p "$home"
user_env=(env -i HOME="$home" XDG_CONFIG_HOME="$home/config" PATH=/usr/bin:/bin
  QT_QPA_PLATFORM=offscreen)
if [ "$(id -u)" -eq 0 ]; then
  command -v runuser >/dev/null || fail "runuser (util-linux) is needed to run as nobody"
  chmod -R a+rX,go-w "$prefix"
  chown nobody "$home"
  as_user() { runuser -u nobody -- "${user_env[@]}" "$@"; }
else
  chmod -R a+rX,a-w "$prefix"
  as_user() { "${user_env[@]}" "$@"; }
fi
program=$prefix/bin/quillpress
touch "$work/before"

# The files it will use.
help=$(as_user "$program" --help </dev/null)
grep -qF "Settings file: $home/config/quillpress/quillpress.ini" <<<"$help" || fail "settings: $help"
grep -qF "Entity list:   $prefix/share/quillpress/quillpress.ent" <<<"$help" || fail "list: $help"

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

# Nothing new under the prefix.
changed=$(find "$prefix" -newer "$work/before" -print)
[ -z "$changed" ] || fail "written under the prefix: $changed"

# The desktop entry, the metadata and the man page.
entry="$prefix/share/applications/example.orrinvale.quillpress.desktop"
desktop-file-validate "$entry"
# A selection of several files goes to one process.
grep -qx 'Exec=quillpress %F' "$entry" || fail "Exec does not take a list of files"
appstreamcli validate --no-net "$prefix/share/metainfo/example.orrinvale.quillpress.metainfo.xml" \
  >/dev/null || fail "metadata"
[ -f "$prefix/share/icons/hicolor/scalable/apps/quillpress.svg" ] || fail "icon"
warnings=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/quillpress.1" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man page: $warnings"
echo "installed copy: ok"
