#!/usr/bin/env bash
# The README's code is the example's: each block after "<!-- snippet: FILE NAME -->" must be
# exactly the lines between "[readme: NAME]" and "[readme: end]" in FILE (less their common
# indentation), and every such region in examples/ must be shown.
#
#   snippets.sh SOURCE_DIR
set -uo pipefail
cd "$1" || exit 1
failures=0

# region FILE NAME: the marked lines, dedented.
region() {
  awk -v name="$2" '
    index($0, "[readme: end]") { inside = 0 }
    inside { lines[n++] = $0 }
    index($0, "[readme: " name "]") { inside = 1 }
    END {
      min = -1
      for (i = 0; i < n; i++) if (lines[i] ~ /[^ ]/) {
        match(lines[i], /^ */); if (min < 0 || RLENGTH < min) min = RLENGTH
      }
      for (i = 0; i < n; i++) print substr(lines[i], min + 1)
    }' "$1"
}

# block FILE NAME: the README block under that snippet line.
block() {
  awk -v tag="<!-- snippet: $1 $2 -->" '
    $0 == tag { found = 1; next }
    found == 1 && /^```/ { found = 2; next }
    found == 2 && /^```$/ { exit }
    found == 2 { print }' README.md
}

shown=$(sed -n 's/^<!-- snippet: \(.*\) -->$/\1/p' README.md | sort)
marked=$(grep -rHo '\[readme: [a-z]*\]' examples | grep -v '\[readme: end\]' |
  sed 's/:\[readme: \([a-z]*\)\]$/ \1/' | sort)
if [ "$shown" != "$marked" ]; then
  echo "FAIL - the README shows \"$(echo $shown)\" but the example marks \"$(echo $marked)\""
  failures=$((failures + 1))
fi
while read -r file name; do
  [ -n "$file" ] || continue
  if [ -z "$(region "$file" "$name")" ]; then
    echo "FAIL - $file has no region \"$name\""
    failures=$((failures + 1))
  elif diff <(region "$file" "$name") <(block "$file" "$name") >/dev/null; then
    echo "ok   - the README's $name block is $file's"
  else
    echo "FAIL - the README's $name block differs from $file (< the example, > README.md):"
    diff <(region "$file" "$name") <(block "$file" "$name")
    failures=$((failures + 1))
  fi
done <<<"$marked"
[ "$failures" -eq 0 ]
