# Sourced by the tests that build from a fresh folder: copy_sources SOURCE
# TO copies the sources as they stand (the files git would commit) into
# TO, with the repository's history where there is one, which dates the
# packages; outside a git checkout, the folder less its build folders.
copy_sources() {
  local from=$1 to=$2
  if git -C "$from" rev-parse --git-dir >/dev/null 2>&1; then
    git clone -q --shared --no-checkout "$from" "$to"
    (cd "$from" && git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' name; do
      [ -e "$name" ] && printf '%s\0' "$name"; done | tar --null -T - -cf -) | tar -xf - -C "$to"
  else
    mkdir -p "$to"
    (cd "$from" && tar --exclude='./build*' -cf - .) | tar -xf - -C "$to"
  fi
}
