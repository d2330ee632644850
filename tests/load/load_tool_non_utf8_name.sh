#!/bin/sh
# sorvane-load on a file whose name is not UTF-8 prints its JSON with U+FFFD
# in place of the bad byte.
#   load_tool_non_utf8_name.sh SORVANE_LOAD
load=${1:?path of sorvane-load}
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
file=$(printf '%s/a\377b.log' "$dir")
: >"$file"
out=$("$load" "$file") || { echo "sorvane-load failed"; exit 1; }
echo "$out"
printf '%s' "$out" | od -An -tx1 | tr -d ' \n' | grep -q '61efbfbd622e6c6f67' ||
  { echo "the name's bad byte is not U+FFFD"; exit 1; }
