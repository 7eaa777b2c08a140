#!/usr/bin/env bash
# The Debian package installed as an ordinary user would meet it: built with cpack, checked by lintian,
# unpacked into a scratch root whose program folder is read-only, then the program and its tools run as
# an unprivileged user. Everything they write must land in the user's data folder and survive a restart.
#   install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
src="$(cd "$2" && pwd)"
fail() { echo "FAILED: $*" >&2; exit 1; }

work="$(mktemp -d)"
# Stopping xvfb-run leaves its X server and the program running: both are found by this run's own paths.
stop_gui() {
  [ -n "${gui_pid:-}" ] || return 0
  kill "$gui_pid" 2>/dev/null || true
  pkill -f "$work/root/usr/bin/zemlyar" 2>/dev/null || true
  pkill -f -- "-auth $work/home/xauthority" 2>/dev/null || true
  wait "$gui_pid" 2>/dev/null || true
  gui_pid=""
}
cleanup() { stop_gui; rm -rf "$work"; }
trap cleanup EXIT
chmod 755 "$work"

# 1. The package.
(cd "$build" && cpack -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb="$(ls "$work"/pkg/zemlyar_*.deb | head -1)"
[ -f "$deb" ] || fail "no package was written"
echo "package: $(basename "$deb") ($(du -h "$deb" | cut -f1))"
dpkg-deb -f "$deb" Depends | grep -q 'libqt6core6' || fail "Depends does not come from the linked libraries"
# Qt's standard dialogs speak Ukrainian only with Qt's translations installed.
dpkg-deb -f "$deb" Depends | grep -q 'qt6-translations-l10n' || fail "Depends does not name Qt's translations"

# 2. lintian: no error.
if command -v lintian >/dev/null; then
  lintian --fail-on error --allow-root --no-tag-display-limit "$deb" >"$work/lintian.log" 2>&1 || {
    cat "$work/lintian.log"; fail "lintian reports errors"; }
  echo "lintian: no error ($(grep -c '^W:' "$work/lintian.log" || true) warnings)"
else
  fail "lintian is not installed (scripts/setup installs it)"
fi

# 3. Unpacked into a scratch root; the program folder cannot be written to.
root="$work/root"
dpkg -x "$deb" "$root"
for f in usr/bin/zemlyar usr/bin/zemlyar-ngo usr/bin/testerxml usr/lib/zemlyar/ref.db \
         usr/lib/zemlyar/NGO.dat usr/lib/zemlyar/IN4XMLSchema.xml usr/share/applications/zemlyar.desktop \
         usr/share/icons/hicolor/scalable/apps/zemlyar.svg usr/share/man/man1/zemlyar-ngo.1.gz \
         usr/share/doc/zemlyar/copyright usr/share/doc/zemlyar/changelog.gz; do
  [ -e "$root/$f" ] || fail "the package lacks $f"
done
[ "$(readlink "$root/usr/bin/zemlyar")" = "../lib/zemlyar/zemlyar" ] || fail "usr/bin/zemlyar is no relative link"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/zemlyar.desktop" || fail "desktop entry"
fi
chmod -R a-w "$root/usr"

# 4. An ordinary user with an empty home.
uid=65534
home="$work/home"
mkdir -p "$home" "$work/files"
cp "$src/tests/data/shell/valuation-full.xml" "$work/files/valuation.xml"
landfile="$src/tests/data/exchange/parcel-6-vertices.xml"
[ -n "$landfile" ] || fail "no land-management fixture"
cp "$landfile" "$work/files/plot.xml"
chown -R "$uid:$uid" "$home" "$work/files"
as_user() {
  setpriv --reuid="$uid" --regid="$uid" --clear-groups \
    env -i PATH=/usr/bin:/bin HOME="$home" XDG_DATA_HOME="$home/.local/share" LC_ALL=C.UTF-8 \
        QT_QPA_PLATFORM="${QPA:-offscreen}" "$@"
}
user_dir="$home/.local/share/zemlyar"

# The program with a file on its command line: it starts, takes the file into its working folder.
QPA=xcb as_user xvfb-run -a -f "$home/xauthority" -s "-screen 0 1280x900x24" "$root/usr/bin/zemlyar" \
  "$work/files/valuation.xml" \
  >"$work/gui.log" 2>&1 &
gui_pid=$!
opened=""
for _ in $(seq 1 60); do
  opened="$(find "$user_dir/Temp" -name 'valuation.xml' 2>/dev/null | head -1 || true)"
  [ -n "$opened" ] && break
  sleep 1
done
stop_gui
[ -n "$opened" ] || { cat "$work/gui.log"; fail "the file named on the command line was not opened"; }
echo "opened from the command line: ${opened#$home/}"
for f in ref.db data.db NGO.dat Temp; do
  [ -e "$user_dir/$f" ] || fail "the user's folder lacks $f"
done
if [ -d "$root/usr/lib/zemlyar/Templ" ]; then
  [ -d "$user_dir/Templ" ] || fail "the templates were not copied into the user's folder"
fi
[ ! -e "$root/usr/lib/zemlyar/Temp" ] || fail "something was written into the program folder"

# The command-line valuation writes its file; storing (where the tool offers it) fills the plot database.
as_user "$root/usr/bin/zemlyar-ngo" --population 800 --zone-id 123456 --agro-group 53 --write "$work/files/plot.xml" >"$work/ngo.log" 2>&1 || {
  cat "$work/ngo.log"; fail "zemlyar-ngo --write"; }
written="$(find "$work/files" -name '* нго.xml' | head -1)"
[ -n "$written" ] || { cat "$work/ngo.log"; fail "zemlyar-ngo wrote no valuation file"; }
if as_user "$root/usr/bin/zemlyar-ngo" --help 2>&1 | grep -q -- '--store'; then
  as_user "$root/usr/bin/zemlyar-ngo" --population 800 --zone-id 123456 --agro-group 53 --store "$work/files/plot.xml" >"$work/store.log" 2>&1 || {
    cat "$work/store.log"; fail "zemlyar-ngo --store"; }
fi
ls "$user_dir" >"$work/first.lst"
sums_before="$(cd "$user_dir" && sha256sum data.db ref.db NGO.dat)"

# A second start keeps everything.
QPA=offscreen as_user timeout 8 "$root/usr/bin/zemlyar" >/dev/null 2>&1 || true
[ "$(cd "$user_dir" && sha256sum NGO.dat)" = "$(echo "$sums_before" | grep NGO.dat)" ] || fail "NGO.dat was overwritten"
[ -s "$user_dir/data.db" ] || fail "the plot database is gone"
echo "second start kept: $(tr '\n' ' ' <"$work/first.lst")"
