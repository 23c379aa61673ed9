#!/usr/bin/env bash
# Unpacks the .deb that scripts/package built into a temporary root and runs the installed program there
# as a newcomer would: a fresh working directory gets the examples and EXAMPLE6.RET opens; a scenario
# named on the command line (a double-click in the file manager) opens instead.
# Usage: check-package.sh PACKAGE_DIR BUILT_PROGRAM. Exits 77 (skipped) when there is no current package.
set -euo pipefail
package_dir=$1
built=$2
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

command -v dpkg-deb >/dev/null || skip "dpkg-deb is not installed"
deb=$(ls "$package_dir"/*.deb 2>/dev/null | head -n1 || true)
[ -n "$deb" ] || skip "no package in $package_dir: run scripts/package"
[ "$deb" -nt "$built" ] || skip "$deb is older than $built: run scripts/package again"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
root=$tmp/root
dpkg-deb -x "$deb" "$root"
id=io.github.ovalune.Ovalune
for f in bin/ovalune bin/ovalune-cli share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/mime/packages/ovalune.xml share/icons/hicolor/scalable/apps/$id.svg \
         share/icons/hicolor/16x16/apps/$id.png share/icons/hicolor/256x256/apps/$id.png \
         share/man/man1/ovalune.1.gz share/man/man1/ovalune-cli.1.gz share/doc/ovalune/copyright \
         share/doc/ovalune/ovalune-manual.pdf share/ovalune/EXAMPLE1.RET share/ovalune/EXAMPLE6.RET; do
  [ -f "$root/usr/$f" ] || fail "the package lacks /usr/$f"
done

# The installed program, offscreen, quitting once its first frame is shown (it writes its start file then).
run() {
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen OVALUNE_QUIT_AFTER_START=1 \
    HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/data" XDG_CONFIG_HOME="$tmp/home/config" \
    timeout 60 "$root/usr/bin/ovalune" "$@" || fail "ovalune $* ended with status $?"
}
first_line() { sed -n 1p "$1"; }
opened() { # the scenario a start left open: the start file's first line and the plot file's header agree
  local work=$1 expected=$2
  [ "$(first_line "$work/finance.dat")" = "$expected" ] || fail "finance.dat names $(first_line "$work/finance.dat"), not $expected"
  [ "$(sed -n 2p "$work/plotinf01.tmp")" = "File: $expected" ] || fail "the projection ran on $(sed -n 2p "$work/plotinf01.tmp"), not $expected"
}

work=$tmp/work
mkdir -p "$tmp/home"
run --workdir "$work"
for n in 1 2 3 4 5 6; do
  cmp -s "$root/usr/share/ovalune/EXAMPLE$n.RET" "$work/EXAMPLE$n.RET" || fail "EXAMPLE$n.RET was not seeded"
  [ -w "$work/EXAMPLE$n.RET" ] || fail "the seeded EXAMPLE$n.RET cannot be saved"
done
opened "$work" "$work/EXAMPLE6.RET"

cp "$root/usr/share/ovalune/EXAMPLE2.RET" "$tmp/My Plan.RET"
run --workdir "$work" "$tmp/My Plan.RET"
opened "$work" "$tmp/My Plan.RET"

"$root/usr/bin/ovalune-cli" narrative "$root/usr/share/ovalune/EXAMPLE1.RET" >/dev/null ||
  fail "the installed ovalune-cli cannot read an installed example"

# The desktop files, checked by the tools the desktops themselves use, where installed.
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "desktop-file-validate"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
fi
if command -v update-mime-database >/dev/null; then
  mkdir -p "$tmp/mime/packages"
  cp "$root/usr/share/mime/packages/ovalune.xml" "$tmp/mime/packages/"
  update-mime-database "$tmp/mime" >/dev/null 2>&1 || fail "update-mime-database refused ovalune.xml"
  grep -q 'application/x-ovalune-scenario' "$tmp/mime/globs2" || fail "no scenario type after update-mime-database"
  grep -q '\*\.kvp' "$tmp/mime/globs2" || fail "no plot file type after update-mime-database"
fi
echo "The installed package seeds the examples, opens EXAMPLE6.RET and opens a scenario named on its command line."
