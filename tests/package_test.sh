#!/usr/bin/env bash
# Installs into a staging folder and builds the Debian package, and checks
# that both hold the program and its manual page, and that the page renders
# with every section.
set -euo pipefail
build=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

cmake --install "$build" --prefix "$stage/usr" >/dev/null
test -x "$stage/usr/bin/kromatik"
test -f "$stage/usr/share/man/man1/kromatik.1"
page=$(MANWIDTH=80 man -l "$stage/usr/share/man/man1/kromatik.1" 2>/dev/null)
for section in NAME SYNOPSIS DESCRIPTION SCREENS KEYS ENVIRONMENT FILES "EXIT STATUS" EXAMPLES NOTES; do
  grep -q "^$section\$" <<<"$page" || { echo "manual page lacks $section"; exit 1; }
done
setsid -w "$stage/usr/bin/kromatik" '/?' </dev/null | grep -q "KROMATIK <short_filename>"

(cd "$build" && cpack -G DEB -B "$stage/package" >/dev/null)
deb=$(ls "$stage"/package/kromatik_*.deb)
contents=$(dpkg-deb -c "$deb")
grep -q "./usr/bin/kromatik$" <<<"$contents" || { echo "package lacks the program"; exit 1; }
grep -q "./usr/share/man/man1/kromatik.1" <<<"$contents" || { echo "package lacks the manual page"; exit 1; }
dpkg-deb -f "$deb" Package Version Section Description | grep -q "^Package: kromatik"
echo "installed and packaged: $(basename "$deb")"
