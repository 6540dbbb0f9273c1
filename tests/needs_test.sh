#!/usr/bin/env bash
# tools/needs for a user who is not root: it installs nothing and says how
# to, both with sudo and, for a system without it (a fresh Debian 12), with
# su; and it says nothing where every package is there.
set -euo pipefail
source=$1
fail() { echo "$*" >&2; exit 1; }
as_user=()
needs=$source/tools/needs
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null || fail "the test needs setpriv (util-linux) to run as another user"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  # A copy the other user can read, wherever the checkout is (/root, say).
  copy=$(mktemp -d)
  trap 'rm -rf "$copy"' EXIT
  cp "$needs" "$copy/needs"
  chmod 755 "$copy" "$copy/needs"
  needs=$copy/needs
fi
status=0
said=$("${as_user[@]}" "$needs" bash kromatik-no-such-package 2>&1) || status=$?
[ "$status" -eq 1 ] || fail "tools/needs ended with $status for a missing package"
grep -qF "sudo apt-get install -y kromatik-no-such-package" <<<"$said" || fail "no sudo line: $said"
grep -qF "su -c 'apt-get install -y kromatik-no-such-package'" <<<"$said" || fail "no su line: $said"
quiet=$("${as_user[@]}" "$needs" bash 2>&1) || fail "tools/needs failed where every package is there: $quiet"
[ -z "$quiet" ] || fail "tools/needs spoke where every package is there: $quiet"
echo "tools/needs says how to install, with sudo and with su"
