#!/usr/bin/env bash
# Every command that `ovalune-cli --help` lists has its entry in the manual page.
# Usage: check-man-page.sh OVALUNE_CLI MAN_PAGE
set -euo pipefail
cli=$1
page=$2
missing=0
commands=$("$cli" --help | sed -n '/^commands:/,$p' | awk 'NR > 1 && NF { print $1 }')
[ -n "$commands" ] || { echo "FAIL: ovalune-cli --help listed no commands" >&2; exit 1; }
for c in $commands; do
  if ! grep -Eq "^\.BI? \"?$c[ \"]" "$page"; then
    echo "FAIL: $page has no entry for '$c'" >&2
    missing=1
  fi
done
exit $missing
