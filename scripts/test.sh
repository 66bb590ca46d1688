#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; windows and the engine under Xvfb.
# Then the same tests under the sanitizers, and the fuzzers (scripts/test-sanitized.sh).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
cd "$here/build"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j2
"$here/scripts/test-sanitized.sh"
