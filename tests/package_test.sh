#!/usr/bin/env bash
# Installs into a staging folder and builds the Debian package, and checks
# that both hold the program, its manual page and its documents, that the
# page renders with every section, and that lintian finds nothing to warn of.
set -euo pipefail
build=$1
missing=()
for tool in cmake cpack man gzip dpkg-deb dpkg-shlibdeps file lintian setsid strip hardening-check; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "the package test needs these tools, which are missing: ${missing[*]} (tools/test installs them)" >&2
  exit 1
fi
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
fail() { echo "$*" >&2; exit 1; }

cmake --install "$build" --prefix "$stage/usr" --strip >/dev/null
test -x "$stage/usr/bin/kromatik" || fail "the install lacks the program"
# Each output is taken whole before it is searched: with pipefail, a
# "grep -q" that stops at the first match would fail a writer that has more
# to write.
kind=$(file "$stage/usr/bin/kromatik")
grep -q ", stripped" <<<"$kind" || fail "the installed program is not stripped"
# The bash completion offers the options, the scheme keys and driver files
# in any letter case, and no other files; the keys come from the installed
# program.
completion=$(cd "$stage" && touch CAR.DRV car.drv notes.txt && PATH="$stage/usr/bin:$PATH" bash -c '
  source usr/share/bash-completion/completions/kromatik
  complete() { :; }; compopt() { :; }
  for line in "kromatik --ap" "kromatik --apply=" "kromatik "; do
    read -ra COMP_WORDS <<<"$line"; [ "${line: -1}" = " " ] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _kromatik; printf "%s\n" "${COMPREPLY[*]}" | tr " " "\n" | LC_ALL=C sort | tr "\n" " "; echo
  done')
expected=$'--apply= \n--apply=3 --apply=C --apply=E --apply=J --apply=L --apply=M --apply=O --apply=P --apply=S --apply=T --apply=V --apply=X \nCAR.DRV car.drv usr '
[ "$completion" = "$expected" ] || fail "the bash completion offered: $completion"
# The hardening Debian's build flags give. Control-flow protection is left
# out of the verdict: Debian 12's own start files carry no CET mark, so no
# program linked there gets one.
# A sanitizer build trades fortification and immediate binding for its
# checks: only the real build is held to this.
if ! grep -q "^KROMATIK_SANITIZE:BOOL=ON" "$build/CMakeCache.txt"; then
  hardening=$(hardening-check --nocfprotection "$stage/usr/bin/kromatik" || true)
  if grep -v "Control flow integrity" <<<"$hardening" | grep ": no" >/dev/null; then
    fail "hardening-check found a protection missing: $hardening"
  fi
fi
for doc in share/man/man1/kromatik.1.gz share/doc/kromatik/copyright share/doc/kromatik/changelog.gz; do
  test -f "$stage/usr/$doc" || fail "the install lacks $doc"
done
page=$(MANWIDTH=80 man -l "$stage/usr/share/man/man1/kromatik.1.gz") || fail "man cannot render the manual page"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS SCREENS KEYS ENVIRONMENT FILES "EXIT STATUS" EXAMPLES NOTES BUGS \
  "SEE ALSO" AUTHOR COPYRIGHT; do
  grep -q "^$section\$" <<<"$page" || fail "manual page lacks $section"
done
usage=$(setsid -w "$stage/usr/bin/kromatik" '/?' </dev/null) || fail "the installed program failed on /?"
grep -q "KROMATIK <short_filename>" <<<"$usage" || fail "the installed program shows no usage screen"
version=$("$stage/usr/bin/kromatik" --version </dev/null)
[ "$(head -n 1 <<<"$version")" = "kromatik 1.0" ] || fail "--version printed: $version"
# It names the licence file where the install put it, under any prefix,
# and the package carries it there too.
licence=$(sed -n 's/.*(see \([^)]*\)).*/\1/p' <<<"$version")
[ "$licence" = "$stage/usr/share/doc/kromatik/copyright" ] || fail "--version names $licence, not the file the install put"
grep -q "\./usr/share/doc/kromatik/copyright\$" <<<"$(cd "$build" && cpack -G DEB -B "$stage/named" >/dev/null && dpkg-deb -c "$stage"/named/kromatik_*.deb)" ||
  fail "the package does not carry the licence where --version names it"

(cd "$build" && cpack -G DEB -B "$stage/package" >/dev/null) || fail "cpack could not build the package"
deb=$(ls "$stage"/package/kromatik_*.deb)
contents=$(dpkg-deb -c "$deb")
for path in usr/bin/kromatik usr/share/man/man1/kromatik.1.gz usr/share/doc/kromatik/copyright usr/share/doc/kromatik/changelog.gz \
  usr/share/bash-completion/completions/kromatik; do
  grep -q "\./$path\$" <<<"$contents" || fail "the package lacks $path"
done
fields=$(dpkg-deb -f "$deb" Package Version Section Description Recommends) || fail "dpkg-deb cannot read the package's control fields"
grep -q "^Package: kromatik" <<<"$fields" || fail "the package has no control fields"
# Without bash-completion the completion it carries does nothing.
grep -q "^Recommends: bash-completion" <<<"$fields" || fail "the package does not recommend bash-completion"
lintian --fail-on error,warning --no-tag-display-limit "$deb" || fail "lintian found errors or warnings in $(basename "$deb")"
echo "installed and packaged: $(basename "$deb")"
