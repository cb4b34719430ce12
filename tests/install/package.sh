#!/usr/bin/env bash
# Builds the Debian package as `make package` does (in a release build folder
# of its own), installs it with dpkg into a scratch root, runs what it
# installed and lets lintian judge it: no errors allowed.
#
#   package.sh SOURCE_DIR RELEASE_BUILD_DIR
set -euo pipefail

source_dir=${1:?source folder}
build=${2:?release build folder}

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "-- $*"; }

for tool in cpack dpkg dpkg-deb dpkg-shlibdeps lintian man; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done

step "building the package"
rm -f "$build"/ravenquay_*.deb
bash "$source_dir/scripts/package.sh" "$build" >"$work/package.log" 2>&1 ||
  fail "building the package failed: $(tail -n 40 "$work/package.log")"
arch="$(dpkg --print-architecture)"
deb="$build/ravenquay_1.0.0.2_${arch}.deb"
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$build"/*.deb 2>/dev/null)"
depends="$(dpkg-deb -f "$deb" Depends)"
for lib in libqt6widgets6 libqt6core6 libc6 qt6-qpa-plugins; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no maintainer"
grep -q hamradio-files <<<"$(dpkg-deb -f "$deb" Recommends)" ||
  fail "Recommends lacks hamradio-files, the country file"

step "dpkg -i into a scratch root"
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers" \
  "$root/var/log"
touch "$root/var/lib/dpkg/status"
as_user=()
[ "$(id -u)" -eq 0 ] || as_user=(--force-not-root)
# The scratch root has none of the libraries; some systems leave manual pages out.
dpkg --root="$root" --log="$work/dpkg.log" --force-depends "${as_user[@]}" \
  --path-include='/usr/share/man/*' --path-include='/usr/share/doc/ravenquay/*' \
  -i "$deb" >"$work/dpkg.out" 2>&1 || fail "dpkg -i: $(cat "$work/dpkg.out")"
dpkg --root="$root" -s ravenquay 2>/dev/null | grep -qx 'Status: install ok installed' ||
  fail "ravenquay is not installed in the scratch root: $(cat "$work/dpkg.out")"
for f in usr/bin/Ravenquay usr/bin/ravenquay-convert usr/share/ravenquay/MODE.txt usr/share/ravenquay/CONTESTS.txt \
  usr/share/man/man1/ravenquay-convert.1.gz usr/share/man/man1/Ravenquay.1.gz \
  usr/share/ravenquay/manual/index.html usr/share/ravenquay/manual/images/main.png; do
  [ -f "$root/$f" ] || fail "/$f is missing from the installed package"
done

step "what it installed works"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME"
adif="$("$root/usr/bin/ravenquay-convert" "$root/usr/share/doc/ravenquay/examples/sample.cbr")" ||
  fail "the packaged converter failed"
grep -q '<MODE:3>SSB' <<<"$adif" || fail "the packaged converter did not use its MODE.txt"
MANPATH="$root/usr/share/man" MANWIDTH=80 man -P cat ravenquay-convert >"$work/man.txt" 2>&1 ||
  fail "man ravenquay-convert: $(cat "$work/man.txt")"
grep -q 'MODE.txt' "$work/man.txt" || fail "the manual page says nothing of MODE.txt"
grep -qx 'License: GPL-3+' "$root/usr/share/doc/ravenquay/copyright" ||
  fail "the copyright file does not carry the GPL"

step "lintian"
lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors"

dpkg --root="$root" --log="$work/dpkg.log" "${as_user[@]}" -r ravenquay >/dev/null 2>&1 ||
  fail "dpkg -r failed"
[ ! -e "$root/usr/bin/Ravenquay" ] || fail "removal left the program behind"
echo "PASS"
