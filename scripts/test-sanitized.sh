#!/usr/bin/env bash
# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer (gcc, in
# ./build-asan), then every fuzzer for a bounded time (clang and libFuzzer, in ./build-fuzz).
# scripts/test.sh runs this after the plain suite, having installed what both need.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRISK_SANITIZE=ON >/dev/null
cmake --build build-asan -j2
(cd build-asan && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j2)

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
  -DVELTRISK_SANITIZE=ON -DVELTRISK_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-fuzz -j2 --target fuzzers
(cd build-fuzz && ctest --output-on-failure -j2)
