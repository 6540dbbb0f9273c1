#!/usr/bin/env bash
# The README's first command from a fresh clone: tools/try builds the
# program in a folder with no build yet and starts it beside the sample,
# where keys typed at its screens recolour CAR.DRV with scheme 3 and quit.
# Usage: try_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
command -v script >/dev/null || { echo "the tools/try test needs script (util-linux)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/copy_sources.sh"
copy_sources "$source_dir" "$work/kromatik"

# Types each key once the screen that wants it is on the transcript.
type_keys() {
  local log=$1
  wait_for() {
    local i=0
    until grep -q "$1" "$log" 2>/dev/null; do
      ! grep -q "^Script done" "$log" 2>/dev/null || exit 1  # tools/try ended before it
      i=$((i + 1))
      [ $i -lt 6000 ] || exit 1
      sleep 0.1
    done
  }
  wait_for "type QUIT to exit"; printf 'car.drv\r'
  wait_for "Choose driver color"; printf '3\r'
  wait_for "Press any key to continue"; printf ' '
  sleep 0.5; printf 'q\r'
  sleep 2  # the end of this input must not reach the program before it ends
}

log=$work/try.log
status=0
(cd "$work/kromatik" && type_keys "$log" | TERM=xterm-256color script -qfec tools/try "$log" >/dev/null) || status=$?
colours=$(od -An -tu1 -j72 -N7 "$work/kromatik/build/sample/CAR.DRV" 2>/dev/null | tr -s ' ' || true)
if [ "$status" -ne 0 ] || [ "$colours" != " 40 30 190 75 40 30 190" ]; then
  echo "tools/try (status $status) left the sample's colours at '$colours'; the end of its transcript:" >&2
  tail -c 3000 "$log" | cat -v >&2 || true
  exit 1
fi
echo "tools/try built the program from a fresh clone and recoloured the sample"
