#!/usr/bin/env bash
# Fails, naming the files, when a tracked C++ file is not exactly what
# clang-format makes of it with the checked-in .clang-format. Fix with
#   clang-format -i <file>...
# CLANG_FORMAT names another clang-format program.
set -eu
cd "$(dirname "$0")/.."
clang_format=${CLANG_FORMAT:-clang-format}
if ! command -v "$clang_format" >/dev/null; then
    echo "check-format: $clang_format not found (scripts/deps.sh test installs it)" >&2
    exit 2
fi
mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
if [ ${#files[@]} -eq 0 ]; then
    echo "check-format: no C++ files found (not a git checkout?)" >&2
    exit 2
fi
unformatted=()
for f in "${files[@]}"; do
    "$clang_format" --style=file "$f" | cmp -s - "$f" || unformatted+=("$f")
done
if [ ${#unformatted[@]} -gt 0 ]; then
    echo "check-format: not formatted as .clang-format says ($("$clang_format" --version)):" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    exit 1
fi
echo "check-format: ${#files[@]} files formatted"
