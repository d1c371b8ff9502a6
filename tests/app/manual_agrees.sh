#!/usr/bin/env bash
# --help and the manual page list the same options and the same environment variables, and
# the README names them all; the one-line summary is the same in the desktop entry, the
# metainfo, the manual page's NAME and --help.
#   manual_agrees.sh ORVANTA MANUAL_PAGE SOURCE_DIR
set -uo pipefail
orvanta=$1 page=$2 source=$3
failures=0

help=$("$orvanta" --help) || { echo "FAIL - orvanta --help failed"; exit 1; }
# The words that begin a .TP entry of the section named, as the page renders them.
entries() {
  awk -v section="$1" '
    /^\.SH / { inside = ($2 == section) }
    inside && prev == ".TP" { print }
    { prev = $0 }' "$page" | sed 's/\\-/-/g; s/^\.[A-Z]* //; s/"//g'
}
compare() {  # compare WHAT HELP_LIST PAGE_LIST
  if [ "$2" = "$3" ]; then
    echo "ok   - --help and the manual page list the same $1: $(echo $2)"
  else
    echo "FAIL - the $1 differ: --help $(echo $2), the manual page $(echo $3)"
    failures=$((failures + 1))
  fi
}

help_options=$(sed -n '/^ *-/,/^$/p' <<<"$help" | grep -o -- '--[a-z0-9-]*' | sort -u)
page_options=$(entries OPTIONS | grep -o -- '--[a-z0-9-]*' | sort -u)
compare options "$help_options" "$page_options"

help_environment=$(sed -n '/^Environment:$/,/^$/p' <<<"$help" | grep -o '\b[A-Z][A-Z_]*[A-Z]\b' | sort -u)
page_environment=$(entries ENVIRONMENT | grep -o '\b[A-Z][A-Z_]*[A-Z]\b' | sort -u)
compare "environment variables" "$help_environment" "$page_environment"

readme=$(sed -n '/^## Using the program$/,/^## /p' "$source/README.md" | grep -o '\b[A-Z][A-Z_]*[A-Z]\b' | sort -u)
missing=$(comm -23 <(echo "$help_environment") <(echo "$readme"))
if [ -z "$missing" ]; then
  echo "ok   - the README's \"Using the program\" names every variable --help lists"
else
  echo "FAIL - the README's \"Using the program\" leaves out $(echo $missing)"
  failures=$((failures + 1))
fi

resources=$source/app/resources
summary=$(sed -n 's|^ *<summary>\(.*\)</summary>$|\1|p' "$resources"/*.metainfo.xml.in)
comment=$(sed -n 's/^Comment=//p' "$resources"/*.desktop)
name=$(sed -n '/^\.SH NAME$/{n;p}' "$page" | sed 's/^orvanta \\- //; s/\\-/-/g')
help_line=$(sed -n 2p <<<"$help")
if [ -n "$summary" ] && [ "$comment" = "$summary" ] && [ "${name^}" = "$summary" ] &&
  [[ $help_line == "$summary"* ]]; then
  echo "ok   - the desktop entry, the metainfo, the manual page and --help say \"$summary\""
else
  echo "FAIL - the summaries differ: metainfo \"$summary\", desktop \"$comment\", manual \"$name\", --help \"$help_line\""
  failures=$((failures + 1))
fi

exit $((failures > 0))
