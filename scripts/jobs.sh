#!/usr/bin/env bash
# jobs.sh: prints how many compile jobs this machine can take at once: no
# more than the cores this process may run on, and no more than the memory
# it may still use allows at about 1.5 GB a job (the largest unity sources of
# the grid library take 1.3 GB to compile); at least 1. A CPU quota of the
# process's cgroup or of one above it counts as cores. The memory is the
# smaller of the system's MemAvailable and what a cgroup limit above this
# process leaves (version 2 memory.max, version 1 memory.limit_in_bytes).
set -euo pipefail

per_job_kb=$((1536 * 1024))

cores=$(nproc)
# Where the cgroups are read; a test points these at a tree of its own.
cgfs=${JOBS_CGROUP_FS:-/sys/fs/cgroup}
cgself=${JOBS_PROC_CGROUP:-/proc/self/cgroup}

# A CPU quota counts as cores: the smallest of this process's cgroup and
# every cgroup above it, version 2 (cpu.max) and version 1
# (cpu.cfs_quota_us over cpu.cfs_period_us) alike, rounded up.
quota_cores() { # quota period
  local quota=$1 period=$2
  [ "$quota" = max ] && return 1
  [[ $quota =~ ^[0-9]+$ && $period =~ ^[0-9]+$ ]] || return 1
  [ "$period" -gt 0 ] && [ "$quota" -gt 0 ] || return 1
  echo $(((quota + period - 1) / period))
}
fewer_cores() {
  [ -n "${1:-}" ] && [ "$1" -ge 1 ] && [ "$1" -lt "$cores" ] && cores=$1
  return 0
}
while IFS=: read -r id controllers path; do
  if [ "$id" = 0 ]; then
    for root in "$cgfs" "$cgfs/unified"; do
      p=$path
      while :; do
        f=$root${p%/}/cpu.max
        if [ -r "$f" ]; then
          read -r quota period <"$f" || true
          fewer_cores "$(quota_cores "$quota" "${period:-0}" || true)"
        fi
        [ -z "$p" ] || [ "$p" = / ] && break
        p=$(dirname "$p")
      done
    done
  elif [[ ,$controllers, == *,cpu,* ]]; then
    for root in "$cgfs/cpu" "$cgfs/cpu,cpuacct" "$cgfs/cpuacct,cpu"; do
      p=$path
      while :; do
        d=$root${p%/}
        if [ -r "$d/cpu.cfs_quota_us" ] && [ -r "$d/cpu.cfs_period_us" ]; then
          fewer_cores "$(quota_cores "$(cat "$d/cpu.cfs_quota_us")" "$(cat "$d/cpu.cfs_period_us")" || true)"
        fi
        [ -z "$p" ] || [ "$p" = / ] && break
        p=$(dirname "$p")
      done
    done
  fi
done <"$cgself"

avail_kb=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo)

# What one cgroup leaves: its limit less what it uses, the reclaimable file
# cache not counted as used.
left_kb() { # limit-bytes usage-bytes inactive-file-bytes
  local limit=$1 usage=$2 cache=${3:-0}
  # "max", or version 1's "no limit" (a page-rounded 2^63)
  [ "$limit" = max ] && return 1
  [ ${#limit} -ge 19 ] && return 1
  local used=$((usage - cache))
  [ "$used" -lt 0 ] && used=0
  echo $(((limit - used) / 1024))
}
consider() {
  [ -n "${1:-}" ] && [ "$1" -ge 0 ] && [ "$1" -lt "$avail_kb" ] && avail_kb=$1
  return 0
}
stat_of() { awk -v k="$2" '$1 == k { print $2 }' "$1" 2>/dev/null; }

# Every cgroup from this process's own up to the root limits it. A cgroup
# namespace shows its own root as /sys/fs/cgroup, so that is read too.
dirs=()
while IFS=: read -r id controllers path; do
  if [ "$id" = 0 ]; then
    for root in "$cgfs" "$cgfs/unified"; do
      p=$path
      while :; do
        dirs+=("v2:$root${p%/}")
        [ -z "$p" ] || [ "$p" = / ] && break
        p=$(dirname "$p")
      done
    done
  elif [[ ,$controllers, == *,memory,* ]]; then
    p=$path
    while :; do
      dirs+=("v1:$cgfs/memory${p%/}")
      [ -z "$p" ] || [ "$p" = / ] && break
      p=$(dirname "$p")
    done
  fi
done <"$cgself"
for entry in "${dirs[@]}"; do
  d=${entry#*:}
  if [ "${entry%%:*}" = v2 ] && [ -r "$d/memory.max" ] && [ -r "$d/memory.current" ]; then
    consider "$(left_kb "$(cat "$d/memory.max")" "$(cat "$d/memory.current")" \
      "$(stat_of "$d/memory.stat" inactive_file)" || true)"
  elif [ "${entry%%:*}" = v1 ] && [ -r "$d/memory.limit_in_bytes" ]; then
    consider "$(left_kb "$(cat "$d/memory.limit_in_bytes")" "$(cat "$d/memory.usage_in_bytes")" \
      "$(stat_of "$d/memory.stat" total_inactive_file)" || true)"
  fi
done

jobs=$((avail_kb / per_job_kb))
[ "$jobs" -gt "$cores" ] && jobs=$cores
[ "$jobs" -lt 1 ] && jobs=1
echo "$jobs"
