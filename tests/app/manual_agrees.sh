#!/usr/bin/env bash
# --help and the manual page list the same options and the same environment variables.
#   manual_agrees.sh ORVANTA MANUAL_PAGE
set -uo pipefail
orvanta=$1 page=$2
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

exit $((failures > 0))
