#!/usr/bin/env bash
# bench.sh [PATTERN]: builds the benchmark tree, starts the private server the
# benchmarks need, runs every benchmark with its peer and prints one table:
# measure, ours, peer, ratio, target, met, the machine's load when the
# benchmark started and the processors it ran on. With PATTERN (an extended
# regular expression) only the benchmarks whose names match run.
#
#   BENCH_TREE   the benchmark build tree (default: build-bench beside scripts/)
#   BENCH_JOBS   parallel compile jobs (default: as many as the cores and the
#                memory allow, scripts/jobs.sh); the build keeps the load
#                under BENCH_LOAD (default 12), the machine being shared
#   BENCH_TIMEOUT the seconds one benchmark may run (default 600, or the
#                entry's own below where a run takes longer: bench_xlsx_export
#                at 1,000,000 rows 3600); one that runs longer is ended, shown
#                as failed in the table, and the others still run
#   BENCH_CPUS   the processors every benchmark, its peers and the server run
#                on (a taskset list, e.g. 0-3,6); by default, chosen anew as
#                each benchmark starts, the processors this machine runs a
#                fixed loop fastest on, within a tenth of the fastest, and
#                never fewer than half of them: on a machine whose processors
#                differ in speed a benchmark placed on a slow one half the
#                time measured the processor, not the program, and which are
#                slow changed from minute to minute here
#
# Each benchmark's whole output is kept in $BENCH_TREE/bench-logs/NAME.log.
# Exits 1 when a benchmark failed to run or printed no measure; a missed
# target shows in the table and the closing line.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
tree=${BENCH_TREE:-$root/build-bench}
pattern=${1:-}

# Every benchmark of bench/CMakeLists.txt: its target, what it needs
# ("server": the private server's folder as argument and its data source),
# for one run at several sizes the size of each run ("-" for none), and the
# seconds a run needs more than the default 600, where it does.
benches=(
  "bench_dataset server"
  "bench_memtable server"
  "bench_field_values server"
  "bench_memtable_data -"
  "bench_memtable_detail -"
  "bench_form_reader -"
  "bench_startup -"
  "gridpaint_bench -"
  "gridscroll_bench -"
  "axisgridpaint_bench -"
  "dbgridpaint_bench server"
  "bench_dbgrid_footer server"
  "bench_dbgrid_sort -"
  "bench_dbgrid_grouping server"
  "bench_text_measure -"
  "bench_page_store -"
  "bench_report -"
  "bench_pdf_export -"
  "bench_html_export -"
  "bench_datetime_format -"
  "bench_xlsx_export - 10300"
  "bench_xlsx_export - 100000"
  "bench_xlsx_export - 1000000 3600"
  "bench_lookup_typing server"
  "bench_dbgrid_search_count server"
  "bench_pivot_build server"
  "bench_pivot_grid -"
  "bench_csv_export server"
  "bench_grid_import server"
  "bench_report_workers server"
  "bench_shift_save server"
)

die() { echo "bench: $*" >&2; exit 1; }

selected=()
need_server=
for entry in "${benches[@]}"; do
  read -r name needs <<<"$entry"
  [ -z "$pattern" ] || [[ $name =~ $pattern ]] || continue
  selected+=("$entry")
  [ "$needs" != server ] || need_server=1
done
[ "${#selected[@]}" -gt 0 ] || die "no benchmark matches '$pattern'"

# The build: packages, a tree of its own, only the selected targets.
if [ "$(id -u)" = 0 ] || command -v sudo >/dev/null; then
  bash "$here/setup.sh" --extra >/dev/null
fi
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
if [ ! -f "$tree/CMakeCache.txt" ]; then
  cmake -G Ninja -S "$root" -B "$tree" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_BENCH=ON >/dev/null
fi
targets=()
for entry in "${selected[@]}"; do
  [[ " ${targets[*]} " == *" ${entry%% *} "* ]] || targets+=("${entry%% *}")
done
echo "bench: building ${targets[*]}" >&2
cmake --build "$tree" --target "${targets[@]}" -- -j"${BENCH_JOBS:-$(bash "$here/jobs.sh")}" -l"${BENCH_LOAD:-12}" >&2

# The processors to run on: each allowed one times a fixed loop (best of
# three), and those within a tenth of the fastest are taken. Which are slow
# changes from minute to minute (the machine shares its host), so it is
# asked as each benchmark starts.
pick_cpus() {
  local cpus c t m i start ranked best= n=0 keep
  cpus=$(taskset -pc $$ | sed 's/.*: //')
  ranked=$(for c in $(expand_cpus "$cpus"); do
    m=
    for i in 1 2 3; do
      start=$(date +%s%N)
      taskset -c "$c" bash -c 'i=0; while ((i < 200000)); do ((i++)); done'
      t=$(( $(date +%s%N) - start ))
      [ -n "$m" ] && [ "$m" -le "$t" ] || m=$t
    done
    echo "bench: processor $c runs the loop in $(( m / 1000000 )) ms" >&2
    echo "$m $c"
  done | sort -n)
  # The client, the server and a peer each run threads of their own: never
  # fewer than half the processors, the fastest ones.
  keep=$(( ($(wc -l <<<"$ranked") + 1) / 2 ))
  while read -r t c; do
    best=${best:-$t}
    n=$(( n + 1 ))
    [ "$n" -le "$keep" ] || [ $(( t * 10 )) -le $(( best * 11 )) ] || break
    echo "$c"
  done <<<"$ranked" | sort -n | paste -sd,
}
# 0-3,6 -> 0 1 2 3 6
expand_cpus() {
  local part
  for part in ${1//,/ }; do
    if [[ $part == *-* ]]; then seq "${part%-*}" "${part#*-}"; else echo "$part"; fi
  done
}
if [ -n "${BENCH_CPUS:-}" ]; then
  taskset -c "$BENCH_CPUS" true 2>/dev/null || die "BENCH_CPUS must be processors of this machine, not '$BENCH_CPUS'"
fi
cpus=${BENCH_CPUS:-$(pick_cpus)}
pin=(taskset -c "$cpus")

server_dir=
stop_server() {
  if [ -n "$server_dir" ]; then
    bash "$here/pgserver.sh" stop "$server_dir" >/dev/null 2>&1 || true
    rm -rf "$server_dir"
  fi
}
trap stop_server EXIT
# The server's data folder, as its start recorded it.
server_data() { sed -n 's/^VELMORA_PG_DATA=//p' "$server_dir/env"; }
if [ -n "$need_server" ]; then
  server_dir=$(mktemp -d /tmp/velmora-bench.XXXXXX)
  "${pin[@]}" bash "$here/pgserver.sh" start "$server_dir" >/dev/null || die "the private server did not start"
fi

logs=$tree/bench-logs
mkdir -p "$logs"
rows=$(mktemp)
trap 'rm -f "$rows"; stop_server' EXIT
failed=0
[[ ${BENCH_TIMEOUT:-600} =~ ^[1-9][0-9]*$ ]] || die "BENCH_TIMEOUT must be a number of seconds, not '$BENCH_TIMEOUT'"
for entry in "${selected[@]}"; do
  read -r name needs size own <<<"$entry"
  [ "$size" != - ] || size=
  limit=${BENCH_TIMEOUT:-${own:-600}}
  exe=$tree/bench/$name
  label=$name${size:+ $size}
  log=$logs/$name${size:+-$size}.log
  if [ -z "${BENCH_CPUS:-}" ]; then
    cpus=$(pick_cpus)
    pin=(taskset -c "$cpus")
    # The server's new connections run where its postmaster does.
    [ -z "$server_dir" ] || taskset -pc "$cpus" "$(head -n1 "$(server_data)/postmaster.pid")" >/dev/null
  fi
  load=$(cut -d' ' -f1 /proc/loadavg)
  echo "bench: running $label on processors $cpus (load $load)" >&2
  args=()
  envs=()
  if [ "$needs" = server ]; then
    args=("$server_dir")
    envs=("ODBCINI=$server_dir/odbc.ini")
  fi
  [ -z "$size" ] || args+=("$size")
  status=0
  "${pin[@]}" timeout --kill-after=10 "$limit" env "${envs[@]}" "$exe" "${args[@]}" >"$log" 2>&1 || status=$?
  if [ "$status" = 124 ] || [ "$status" = 137 ]; then
    echo "bench: $label ran past $limit s and was ended; see $log" >&2
    printf '%s\t%s\t-\t-\t-\t-\t-\tfailed\t%s\t%s\n' "$label" "(ended after $limit s)" "$load" "$cpus" >>"$rows"
    failed=1
    continue
  fi
  if [ "$status" != 0 ]; then
    echo "bench: $label failed; see $log" >&2
    printf '%s\t%s\t-\t-\t-\t-\t-\tfailed\t%s\t%s\n' "$label" "(did not finish)" "$load" "$cpus" >>"$rows"
    failed=1
    continue
  fi
  if ! grep -q '^@measure' "$log"; then
    echo "bench: $label printed no measure; see $log" >&2
    printf '%s\t%s\t-\t-\t-\t-\t-\tfailed\t%s\t%s\n' "$label" "(no measure)" "$load" "$cpus" >>"$rows"
    failed=1
    continue
  fi
  grep '^@measure' "$log" | cut -f2- | sed "s/^/$label\t/; s/\$/\t$load\t$cpus/" >>"$rows"
done

# One table: benchmark, measure, ours, peer, unit, ratio, target, met, load,
# and the processors it ran on.
awk -F'\t' '
  BEGIN { printf "%-22s %-52s %10s %10s %-9s %7s %7s %-4s %-5s %s\n",
                 "benchmark", "measure", "ours", "peer", "unit", "ratio", "target", "met", "load", "processors" }
  {
    printf "%-22s %-52s %10s %10s %-9s %7s %7s %-4s %-5s %s\n", $1, $2, $3, $4, $5, $6, $7, $8, $9, $10
    if ($8 == "yes") met++
    if ($8 == "no" || $8 == "failed") missed++
  }
  END { printf "targets met: %d, missed or failed: %d\n", met, missed }
' "$rows"
exit "$failed"
