#!/usr/bin/env bash
# Builds the Windows zip and checks that it unpacks into one folder holding
# the exe and the texts Windows users open, each with CR LF line ends only.
set -euo pipefail
build=$1
for tool in cpack unzip; do
  command -v "$tool" >/dev/null || { echo "the zip test needs $tool (tools/test installs it)" >&2; exit 1; }
done
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
fail() { echo "$*" >&2; exit 1; }

(cd "$build" && cpack -G ZIP -B "$stage/package" >/dev/null) || fail "cpack could not build the zip"
zip=$(ls "$stage"/package/kromatik-*-win64.zip)
names=$(unzip -Z1 "$zip" | sort)
expected=$(printf '%s\n' kromatik-1.0/ kromatik-1.0/LICENSE.TXT kromatik-1.0/MANUAL.TXT kromatik-1.0/README.TXT \
  kromatik-1.0/kromatik.exe | sort)
[ "$names" = "$expected" ] || fail "the zip holds: $names"
unzip -q "$zip" -d "$stage/unpacked"
for text in LICENSE.TXT MANUAL.TXT README.TXT; do
  file="$stage/unpacked/kromatik-1.0/$text"
  [ -s "$file" ] || fail "$text is empty"
  # Every line ends in CR LF, the last one too.
  lines=$(wc -l <"$file")
  crlf=$(LC_ALL=C grep -c $'\r$' "$file" || true)
  [ "$lines" -eq "$crlf" ] && [ "$(tail -c 1 "$file" | od -An -tx1 | tr -d ' ')" = 0a ] ||
    fail "$text has a line without CR LF"
done
echo "zipped: $(basename "$zip")"
