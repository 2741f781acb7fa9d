#!/usr/bin/env bash
# fuzz.sh [TARGET] [SECONDS]: builds the fuzz targets with clang under
# AddressSanitizer and UBSan in build-fuzz, then runs TARGET (or each target
# in turn) for SECONDS (default 60) over its corpus and dictionary. Inputs
# found new go to build-fuzz/corpus/TARGET, never into the checked-in corpus;
# a crash, leak, hang or runaway allocation is kept under
# build-fuzz/findings/TARGET/ and makes the script end with status 1.
#   FUZZ_WORKERS=N  runs N fuzzing processes per target (libFuzzer -fork)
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
)

usage() { echo "usage: scripts/fuzz.sh [TARGET] [SECONDS]; targets: ${targets[*]%% *}" >&2; exit 2; }
want=${1:-all}
seconds=${2:-60}
[[ $seconds =~ ^[0-9]+$ ]] || usage
chosen=()
for row in "${targets[@]}"; do
  read -r name _ <<<"$row"
  [ "$want" = all ] || [ "$want" = "$name" ] && chosen+=("$row")
done
[ ${#chosen[@]} -gt 0 ] || usage

build=build-fuzz
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
if [ ! -f "$build/build.ninja" ]; then
  command -v clang++ >/dev/null || { echo "fuzz: clang is missing (scripts/setup.sh --extra)" >&2; exit 1; }
  CC=clang CXX=clang++ cmake -G Ninja -S . -B "$build" -DVELMORA_FUZZ=ON -DVELMORA_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target $(for row in "${chosen[@]}"; do echo "fuzz_${row%% *}"; done) \
  -- -l"$(nproc)"

# Every report ends the run that caused it; fontconfig keeps what it gives Qt.
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_stack_use_after_return=1:strict_init_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/cmake/lsan.supp:print_suppressions=0

failed=()
for row in "${chosen[@]}"; do
  read -r name corpus dict <<<"$row"
  found=$build/corpus/$name findings=$build/findings/$name
  mkdir -p "$found" "$findings"
  args=(-max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$findings/")
  [ "$dict" = - ] || args+=(-dict="fuzz/$dict")
  [ -z "${FUZZ_WORKERS:-}" ] || args+=(-fork="$FUZZ_WORKERS")
  echo "fuzz: $name for ${seconds}s"
  if ! "$build/fuzz/fuzz_$name" "${args[@]}" "$found" "fuzz/corpus/$corpus"; then
    failed+=("$name")
    echo "fuzz: $name: a finding, kept in $findings/" >&2
  fi
done
[ ${#failed[@]} -eq 0 ] || { echo "fuzz: findings in ${failed[*]}" >&2; exit 1; }
echo "fuzz: no finding"
