#!/usr/bin/env bash
# Builds the program and its package twice from the same sources, in two
# folders of different depths, some time apart and under different umasks,
# and checks that both come out the same bytes, with nothing set by hand.
# Usage: reproducible_package_test.sh SOURCE_DIR GENERATOR [CMAKE_ARGUMENT...]
set -euo pipefail
source_dir=$1 generator=$2
shift 2
for tool in cmake cpack cmp; do
  command -v "$tool" >/dev/null || { echo "the reproducibility test needs $tool" >&2; exit 1; }
done
work=$(mktemp -d)
# KEEP=1 keeps the two builds for a look at what differs.
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
fail() { echo "$*" >&2; exit 1; }
unset SOURCE_DATE_EPOCH

. "$(dirname "$0")/copy_sources.sh"

build_package() {
  local folder=$1 mask=$2
  shift 2
  copy_sources "$source_dir" "$folder/source"
  (umask "$mask"
   cmake -S "$folder/source" -B "$folder/build" -DKROMATIK_TESTS=OFF "$@" >"$folder/log" 2>&1 &&
   cmake --build "$folder/build" -j"$(nproc)" >>"$folder/log" 2>&1 &&
   cd "$folder/build" && cpack -G "$generator" -B "$folder/package" >>"$folder/log" 2>&1) ||
    { tail -n 30 "$folder/log" >&2; fail "building the $generator package in $folder failed"; }
}

build_package "$work/a" 022 "$@"
sleep 2  # so that a build's own time would show
build_package "$work/a-second-folder/deeper" 077 "$@"

# The program as built, before the package strips it, and the package.
for program in kromatik kromatik.exe; do
  [ -f "$work/a/build/$program" ] || continue
  cmp -s "$work/a/build/$program" "$work/a-second-folder/deeper/build/$program" ||
    fail "build/$program differs between the two builds: $(cmp "$work/a/build/$program" "$work/a-second-folder/deeper/build/$program" || true)"
done
first=$(find "$work/a/package" -maxdepth 1 -type f \( -name '*.deb' -o -name '*.zip' \))
second=$(find "$work/a-second-folder/deeper/package" -maxdepth 1 -type f \( -name '*.deb' -o -name '*.zip' \))
[ -n "$first" ] && [ -n "$second" ] || fail "cpack made no package"
if ! cmp -s "$first" "$second"; then
  echo "the two packages differ at these bytes (offset, first, second):" >&2
  cmp -l "$first" "$second" | head -n 20 >&2 || true
  fail "$(basename "$first") is not reproducible"
fi
echo "reproducible: $(basename "$first"), twice the same $(wc -c <"$first") bytes"
