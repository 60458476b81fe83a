#!/usr/bin/env bash
# Fails when a library includes a header of a layer above it. Each folder may include its own
# headers and those of the folders listed for it; tests/, bench/ and app/ may include anything.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A allowed=(
  [core]="core"
  [slips]="core slips"
  [admin]="core admin"
  [datacare]="core datacare"
  [utilities]="core utilities"
  [shell]="core slips admin datacare utilities shell"
  [tools/refresh]="core tools/refresh"
  [tools/nullmend]="core tools/nullmend"
)

status=0
for folder in "${!allowed[@]}"; do
  [ -d "$folder" ] || continue
  while IFS= read -r hit; do
    file="${hit%%:*}"
    header="$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$hit")"
    # Headers beside the including file (no folder) are its own layer's.
    [[ "$header" == */* ]] || continue
    ok=0
    for layer in ${allowed[$folder]}; do
      [[ "$header" == "$layer"/* ]] && ok=1
    done
    if [ "$ok" -eq 0 ]; then
      echo "$file includes \"$header\", which lies above $folder/"
      status=1
    fi
  done < <(grep -rHn --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$folder" || true)
done
exit $status
