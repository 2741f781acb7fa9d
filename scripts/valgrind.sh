#!/usr/bin/env bash
# valgrind.sh [CTEST ARGUMENTS...]: every test program under valgrind's
# memcheck, in a build tree of its own (build-vg, or $VELMORA_BUILD_DIR). A
# read or write of memory not the program's own, or a use of a value never
# set, fails the test that ran into it. Without arguments every test but the
# desktop ones runs (they drive the client through a display; the scripts'
# and the source checks' tests run no test program and run as they are);
# arguments go to ctest instead, e.g. -R '^rtl_tests$'.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${VELMORA_BUILD_DIR:-build-vg}
scripts/setup.sh --extra
command -v valgrind >/dev/null || { echo "valgrind.sh: valgrind is not installed" >&2; exit 1; }
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
if [ ! -f "$build/build.ninja" ]; then
  cmake -G Ninja -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_VALGRIND=ON
fi
cmake --build "$build" -j "$(scripts/jobs.sh)"
trap 'scripts/pgserver.sh stop "$build/testdb" >/dev/null 2>&1 || true' EXIT
if [ "$#" -eq 0 ]; then
  set -- -LE 'desktop|clang'
fi
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
