#!/usr/bin/env bash
# Makes build/package/veltrisk_<version>_<arch>.deb: installs what is missing, builds the
# program, packs it with CPack and checks the package (tests/package/check-package.sh).
# Install it with: apt install ./build/package/veltrisk_*.deb
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
cd "$here"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2 --target Veltrisk package_docs
deb="$("$here/tests/package/check-package.sh" "$here/build" "$here/build/package")"
echo "Package: $deb"
