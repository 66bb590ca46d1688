#!/usr/bin/env bash
# Builds and runs every benchmark: Veltrisk side by side with a bare WebKitGTK window,
# MiniBrowser and surf (first paint and memory, typed address, pop-up, a storm of 200 placed
# pop-ups without a window manager and under openbox), page to page over a chain of pages, the
# memory each opened and closed pop-up leaves, the bookmark store at
# 100 to 10,000 bookmarks, the bookmarks page end to end, and WebKit's phases for its table.
# Each paint benchmark starts an X server of its own on a free display from :101 to :109.
# Usage: bench/run.sh [build folder, default build] [counted runs, default 5]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
runs="${2:-5}"
# Figures are taken on a quiet machine: up to 20 minutes for the 1-minute load to drop under 0.7.
quiet_load=0.7
quiet_wait_seconds=1200

# With the packages the benchmarks alone need: a peer browser, Google Benchmark, and WebKit's
# Python bindings for the table's phase split.
"$here/scripts/install-deps.sh" surf libbenchmark-dev python3-gi gir1.2-webkit2-4.1

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target bench_paint bench_pages bench_bookmarks bench_bookmarks_page

load() { cut -d' ' -f1 /proc/loadavg; }
for ((waited = 0; waited < quiet_wait_seconds; waited += 10)); do
  awk -v l="$(load)" -v q="$quiet_load" 'BEGIN { exit !(l < q) }' && break
  sleep 10
done
echo "Commit $(git -C "$here" rev-parse --short HEAD 2>/dev/null || echo unknown)," \
     "1-minute load $(load) at the start (quiet below $quiet_load)"
"$build/bench/bench_paint" all "$runs"
echo
"$build/bench/bench_pages" all "$runs"
echo
"$build/bench/bench_bookmarks"
echo
"$build/bench/bench_bookmarks_page" "$runs"
echo
# Debian's Python, which the bindings are for, whatever else is first on the path.
xvfb-run -a -s "-screen 0 1280x1024x24" /usr/bin/python3 "$here/bench/markup_split.py" 10000 "$runs"
echo "1-minute load $(load) at the end"
