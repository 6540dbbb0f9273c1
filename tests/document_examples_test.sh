#!/usr/bin/env bash
# Every example command of the README, the manual page and MANUAL.TXT,
# taken from the documents and run as typed (the Windows ones too, where
# they need no Windows path), each in a folder of driver files: none is a
# usage error, each ends as a user would expect, and the listing example
# lists. Usage: document_examples_test.sh SOURCE_DIR PROGRAM
set -uo pipefail
source_dir=$1
program=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"
ln -s "$program" "$work/bin/kromatik"
failures=0
tried=0

# A folder as the examples expect it: driver files by the names they use.
fresh_folder() {
  rm -rf "$work/run" "$work/home"
  mkdir -p "$work/run" "$work/home/games/drivers"
  for name in a.drv car.drv CAR.DRV other.drv "$work/home/games/drivers/one.drv"; do
    case $name in /*) path=$name ;; *) path=$work/run/$name ;; esac
    head -c 96 /dev/zero > "$path"
  done
}

# Runs one example; a usage error, a crash or a hang fails it.
try_example() {
  local from=$1 example=$2
  fresh_folder
  tried=$((tried + 1))
  (cd "$work/run" && HOME=$work/home PATH=$work/bin:$PATH timeout 10 bash -c "$example" \
    </dev/null >"$work/out" 2>"$work/err")
  local status=$?
  if [ $status -ge 2 ] || grep -q "see kromatik --help" "$work/err"; then
    echo "$from: '$example' ended with status $status: $(head -c 300 "$work/err")"
    failures=$((failures + 1))
  fi
  case $example in
    *listing.txt*)
      grep -q 'CAR     .DRV' "$work/run/listing.txt" || { echo "$from: '$example' lists no CAR.DRV"; failures=$((failures + 1)); }
      grep -q 'not found' "$work/run/listing.txt" && ! grep -q '^? UIT' "$work/run/listing.txt" ||
        { echo "$from: '$example' does not end at QUIT"; failures=$((failures + 1)); } ;;
  esac
}

# The README: the indented command lines, their comments cut off.
while IFS= read -r line; do
  example=${line#    }
  example=${example%%  #*}
  example=${example#\$ }
  try_example README.md "$example"
done < <(grep -E '^    (\$ )?(kromatik|printf|find) ' "$source_dir/README.md" | grep -v '^    \$ kromatik$')

# The manual page's examples, as man shows them.
while IFS= read -r line; do
  example=${line#\$ }
  example=${example//\\-/-}
  example=${example//\\(aq/\'}
  example=${example//\\e/\\}
  try_example kromatik.1 "$example"
done < <(sed -n '/^\.SH EXAMPLES/,/^\.SH [A-Z]/p' "$source_dir/doc/kromatik.1" | grep -E '^(\$ )?(kromatik|printf|find) ')

# MANUAL.TXT's command lines, but those with a Windows path or a file of keys.
while IFS= read -r line; do
  example=${line#    }
  example=$(sed -E 's/  +[a-z.].*$//' <<<"$example")
  try_example MANUAL.TXT "$example"
done < <(grep -E '^    kromatik' "$source_dir/doc/windows/MANUAL.TXT" | grep -v -e 'C:\\' -e 'keys.txt' -e '/?')

echo "$tried examples run, $failures failed"
[ "$failures" -eq 0 ]
