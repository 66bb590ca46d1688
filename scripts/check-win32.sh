#!/usr/bin/env bash
# Compiles the system code, the COM layer and the framework for 32-bit Windows, syntax only,
# against our own platform headers: what keeps Windows' names must still build there.
set -euo pipefail
cd "$(dirname "$0")/.."

compiler=i686-w64-mingw32-g++-posix
folders=(app mainwnd host bookmarks popup res platform/com platform/afx)
# Linux by nature, each with the reason.
linux_only=(
    # glibc's malloc is told to keep freed memory, which a Windows process heap does unasked.
    platform/com/ProcessHeap.cpp
)

if ! command -v "$compiler" >/dev/null; then
    echo "check-win32: $compiler is missing (scripts/install-deps.sh installs it)" >&2
    exit 1
fi

mapfile -t sources < <(find "${folders[@]}" -name '*.cpp' | sort |
    grep -vxF -f <(printf '%s\n' "${linux_only[@]}"))
mapfile -t headers < <(find "${folders[@]}" -name '*.h' | sort)
log=$(mktemp -d)
trap 'rm -rf "$log"' EXIT
# The headers together in one unit, as they are all built to be included together; the sources
# one by one, as their private helpers share names.
printf '#include "%s"\n' "${headers[@]}" >"$log/AllHeaders.cpp"
printf '%s\n' "$log/AllHeaders.cpp" "${sources[@]}" |
    xargs -P "$(nproc)" -I{} sh -c \
        '"$1" -std=c++20 -fsyntax-only -I. "$2" >/dev/null 2>"$3/$(echo "$2" | tr / _).err" ||
             echo "$2" >>"$3/failed"' \
        sh "$compiler" {} "$log"
if [[ -s "$log/failed" ]]; then
    while read -r file; do cat "$log/$(tr / _ <<<"$file").err" >&2; done < <(sort "$log/failed")
    echo "check-win32: these no longer compile for 32-bit Windows:" >&2
    sort "$log/failed" >&2
    exit 1
fi
echo "check-win32: ${#sources[@]} sources and ${#headers[@]} headers compile for 32-bit Windows"
