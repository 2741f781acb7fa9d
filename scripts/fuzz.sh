#!/usr/bin/env bash
# fuzz.sh [TARGET[,TARGET...]] [SECONDS]: builds the fuzz targets with clang under
# AddressSanitizer and UBSan in build-fuzz, then runs TARGET (or each target
# in turn) for SECONDS (default 60) over its corpus and dictionary. Inputs
# found new go to build-fuzz/corpus/TARGET, never into the checked-in corpus;
# a crash, leak, hang or runaway allocation is kept under
# build-fuzz/findings/TARGET/ and makes the script end with status 1.
#   FUZZ_WORKERS=N  runs N fuzzing processes per target (libFuzzer -fork)
#   FUZZ_JOBS=N     runs N targets at once, each telling its run in
#                   build-fuzz/logs/TARGET.log
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# target           corpus folder      dictionary
targets=(
  "form_reader       form_reader        form_reader.dict"
  "ado_filter        ado_filter         ado_filter.dict"
  "filter_expr       filter_expr        filter_expr.dict"
  "stfilter          stfilter           stfilter.dict"
  "metafile          metafile           metafile.dict"
  "rtf_reader        rtf_reader         rtf_reader.dict"
  "report_file       report_file        -"
  "report_expression report_expression  -"
  "memtable_stream   memtable_stream    -"
  "lzw_decode        lzw_decode         -"
  "qrx_document      qrx_document       qrx_document.dict"
  "xlsx_text         xlsx_text          -"
  "grid_dbif         grid_dbif          grid_dbif.dict"
  "grid_text         grid_text          grid_text.dict"
  "grid_csv          grid_csv           grid_text.dict"
  "text_values       text_values        -"
  "memtable_expr     memtable_expr      memtable_expr.dict"
  "ini_file          ini_file           ini_file.dict"
  "odbc_connstr      odbc_connstr       odbc_connstr.dict"
  "sql_text          sql_text           sql_text.dict"
  "datetime_format   datetime_format    datetime_format.dict"
  "picture           picture            -"
)

usage() { echo "usage: scripts/fuzz.sh [TARGET[,TARGET...]|grid_ops] [SECONDS]; targets: ${targets[*]%% *}" >&2; exit 2; }
want=${1:-all}
seconds=${2:-60}
[[ $seconds =~ ^[0-9]+$ ]] || usage

# grid_ops: the suite's seeded random grid operations, in its sanitizer build
# (build-asan, or $VELMORA_BUILD_DIR), for SECONDS of new seeds (from
# $VELMORA_GRID_OPS_FIRST_SEED, 1000 by default), over a private test server
# of their own.
if [ "$want" = grid_ops ]; then
  build=${VELMORA_BUILD_DIR:-build-asan}
  export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
  [ -f "$build/build.ninja" ] ||
    cmake -G Ninja -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_SANITIZE=ON >/dev/null
  cmake --build "$build" --target dbgrid_suite -- -j"$(scripts/jobs.sh)" -l"$(nproc)"
  server=$(mktemp -d)
  trap 'bash scripts/pgserver.sh stop "$server" >/dev/null 2>&1; rm -rf "$server"' EXIT
  bash scripts/pgserver.sh start "$server" >/dev/null
  export ODBCINI=$server/odbc.ini VELMORA_TESTDB_DIR=$server
  export QT_QPA_PLATFORM=offscreen VELMORA_SOURCE_DIR=$PWD VELMORA_GRID_OPS_SECONDS=$seconds
  export ASAN_OPTIONS=detect_stack_use_after_return=1:strict_init_order=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS=suppressions=$PWD/cmake/lsan.supp:print_suppressions=0
  "$build/tests/gridlib/dbgrid/dbgrid_suite" --gtest_filter='DBGridEhRandomOpsTest.*'
  exit
fi
chosen=()
for row in "${targets[@]}"; do
  read -r name _ <<<"$row"
  [ "$want" = all ] || [[ ",$want," == *",$name,"* ]] && chosen+=("$row")
done
[ ${#chosen[@]} -gt 0 ] || usage

build=build-fuzz
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
if [ ! -f "$build/build.ninja" ]; then
  command -v clang++ >/dev/null || { echo "fuzz: clang is missing (scripts/setup.sh --extra)" >&2; exit 1; }
  CC=clang CXX=clang++ cmake -G Ninja -S . -B "$build" -DVELMORA_FUZZ=ON -DVELMORA_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target $(for row in "${chosen[@]}"; do echo "fuzz_${row%% *}"; done) \
  -- -j"$(scripts/jobs.sh)" -l"$(nproc)"

# Every report ends the run that caused it; fontconfig keeps what it gives Qt.
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_stack_use_after_return=1:strict_init_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/cmake/lsan.supp:print_suppressions=0

# fuzz_one NAME CORPUS DICT: one target's run; status 1 on a finding.
fuzz_one() {
  local name=$1 corpus=$2 dict=$3
  local found=$build/corpus/$name findings=$build/findings/$name
  mkdir -p "$found" "$findings"
  local args=(-max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 -print_final_stats=1
              -artifact_prefix="$findings/")
  [ "$dict" = - ] || args+=(-dict="fuzz/$dict")
  [ -z "${FUZZ_WORKERS:-}" ] || args+=(-fork="$FUZZ_WORKERS")
  "$build/fuzz/fuzz_$name" "${args[@]}" "$found" "fuzz/corpus/$corpus"
}

failed=()
jobs_at_once=${FUZZ_JOBS:-1}
declare -A running=()
# Waits for one running target to end and notes a finding.
reap_one_done() {
  local pid status=0
  wait -n -p pid "${!running[@]}" || status=$?
  local name=${running[$pid]}
  unset "running[$pid]"
  if [ "$status" -ne 0 ]; then
    failed+=("$name")
    echo "fuzz: $name: a finding, kept in $build/findings/$name/ (log: $build/logs/$name.log)" >&2
  else
    echo "fuzz: $name: no finding ($(grep -a -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$name.log" | grep -o '[0-9]*$') runs)"
  fi
}
for row in "${chosen[@]}"; do
  read -r name corpus dict <<<"$row"
  echo "fuzz: $name for ${seconds}s"
  if [ "$jobs_at_once" -le 1 ]; then
    if ! fuzz_one "$name" "$corpus" "$dict"; then
      failed+=("$name")
      echo "fuzz: $name: a finding, kept in $build/findings/$name/" >&2
    fi
    continue
  fi
  mkdir -p "$build/logs"
  while [ ${#running[@]} -ge "$jobs_at_once" ]; do reap_one_done; done
  fuzz_one "$name" "$corpus" "$dict" >"$build/logs/$name.log" 2>&1 &
  running[$!]=$name
done
while [ ${#running[@]} -gt 0 ]; do reap_one_done; done
[ ${#failed[@]} -eq 0 ] || { echo "fuzz: findings in ${failed[*]}" >&2; exit 1; }
echo "fuzz: no finding"
