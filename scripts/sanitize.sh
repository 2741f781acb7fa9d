#!/usr/bin/env bash
# sanitize.sh: the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer,
# in a build tree of its own (build-asan, or $VELMORA_BUILD_DIR). A report ends
# the test that caused it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${VELMORA_BUILD_DIR:-build-asan}
if [ ! -f "$build/build.ninja" ]; then
  scripts/setup.sh
  export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
  cmake -G Ninja -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_SANITIZE=ON
fi
VELMORA_BUILD_DIR=$build exec ./test.sh
