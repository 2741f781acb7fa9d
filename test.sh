#!/usr/bin/env bash
# test.sh: installs what is missing, builds, and runs every test against a
# private PostgreSQL server (started and stopped by CTest's fixture).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

scripts/setup.sh
# Objects cached from another clone of the tree serve this one too.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
build=${VELMORA_BUILD_DIR:-build}
if [ ! -f "$build/build.ninja" ]; then
  cmake -G Ninja -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
# As many compile jobs as the cores and the memory allow.
cmake --build "$build" -j "$(scripts/jobs.sh)"
# Whatever happens to the run, no server is left behind.
trap 'scripts/pgserver.sh stop "$build/testdb" >/dev/null 2>&1 || true' EXIT
# The desktop tests mostly wait for their windows, each on a display and in
# a database of its own: as many of them as there are cores run at once (at
# twice as many, the window manager now and then swallowed the second press
# of a double click on the loaded display).
status=0
# The clang reading of the fuzz sources guards the fuzz build, not the
# client, and takes long on a busy machine: it runs alone (ctest -L clang).
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -LE 'desktop|clang' || status=$?
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -L desktop || status=$?
exit "$status"
