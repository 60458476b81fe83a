#!/usr/bin/env bash
# Installs what is needed (the fonts among it), builds, then writes pictures of the program's
# windows (on fresh copies of the delivered databases) into the folder given, screenshots/ by
# default.
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(realpath -m "${1:-screenshots}")"
scripts/install-deps.sh
scripts/build.sh >/dev/null
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
cp build/pristine/*.mdb "$home"/
TOLVANE_HOME="$home" QT_QPA_PLATFORM=offscreen build/buildtools/tolvane_screens "$out"
