#!/usr/bin/env bash
# Fails when a translation lacks a text the programs show: lupdate, run on a
# copy of each .ts file, finds a new text (unfinished) or one that is no
# longer in the sources (vanished or obsolete).
#   translations_complete.sh <lupdate> <source dir> "<text dirs>" <ts files...>
set -eu
lupdate=$1 source=$2 dirs=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for ts in "$@"; do
    copy=$work/$(basename "$ts")
    cp "$ts" "$copy"
    (cd "$source" && "$lupdate" -silent -locations none -I . -extensions cpp,h $dirs -ts "$copy")
    if grep -q 'type="\(unfinished\|vanished\|obsolete\)"' "$copy"; then
        echo "$(basename "$ts"): texts to translate or remove:"
        grep -B3 'type="\(unfinished\|vanished\|obsolete\)"' "$copy" | grep '<source>' || true
        status=1
    fi
done
exit $status
