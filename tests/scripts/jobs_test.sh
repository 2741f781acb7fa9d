#!/usr/bin/env bash
# jobs_test.sh: scripts/jobs.sh counts a CPU quota as cores, on the command's
# own cgroup and on any above it, version 1 and version 2 alike: in real
# cgroups where this machine lets the test make them, and in trees of files
# laid out as the kernel shows them.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
jobs=$here/../../scripts/jobs.sh
fail() { echo "FAIL: $*" >&2; exit 1; }
tmp=$(mktemp -d)
made=()
cleanup() {
  for ((i = ${#made[@]} - 1; i >= 0; i--)); do rmdir "${made[i]}" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT

# What the machine allows without a quota: cores and memory.
free_jobs=$(bash "$jobs")
[ "$free_jobs" -ge 3 ] || { echo "SKIP: only $free_jobs jobs without a quota, a quota of 2 shows nothing"; exit 77; }
expect() { # what want, then the command
  local what=$1 want=$2 got
  shift 2
  got=$("$@")
  [ "$got" = "$want" ] || fail "$what: jobs.sh printed $got, not $want"
  echo "ok: $what ($got)"
}

# Trees of files: cgroup version 2, the quota on a parent, the own one "max".
fs=$tmp/v2
mkdir -p "$fs/a/b"
echo "200000 100000" >"$fs/a/cpu.max"
echo "max 100000" >"$fs/a/b/cpu.max"
echo "0::/a/b" >"$tmp/v2.self"
expect "version 2, quota on the parent" 2 env JOBS_CGROUP_FS="$fs" JOBS_PROC_CGROUP="$tmp/v2.self" bash "$jobs"
echo "150000 100000" >"$fs/a/b/cpu.max"
expect "version 2, a part of a CPU rounds up" 2 env JOBS_CGROUP_FS="$fs" JOBS_PROC_CGROUP="$tmp/v2.self" bash "$jobs"
# Version 1, the cpu controller mounted together with cpuacct.
fs=$tmp/v1
mkdir -p "$fs/cpu,cpuacct/x/y"
echo 100000 >"$fs/cpu,cpuacct/x/cpu.cfs_period_us"
echo 200000 >"$fs/cpu,cpuacct/x/cpu.cfs_quota_us"
echo 100000 >"$fs/cpu,cpuacct/x/y/cpu.cfs_period_us"
echo -1 >"$fs/cpu,cpuacct/x/y/cpu.cfs_quota_us"
printf '%s\n' "4:memory:/" "3:cpu,cpuacct:/x/y" "0::/" >"$tmp/v1.self"
expect "version 1, quota on the parent" 2 env JOBS_CGROUP_FS="$fs" JOBS_PROC_CGROUP="$tmp/v1.self" bash "$jobs"
# "max" all the way up leaves what the machine has.
echo "max 100000" >"$tmp/v2/a/cpu.max"
echo "max 100000" >"$tmp/v2/a/b/cpu.max"
mkdir -p "$tmp/empty"
unlimited=$(env JOBS_CGROUP_FS="$tmp/empty" JOBS_PROC_CGROUP="$tmp/v2.self" bash "$jobs")
expect "no quota anywhere" "$unlimited" env JOBS_CGROUP_FS="$tmp/v2" JOBS_PROC_CGROUP="$tmp/v2.self" bash "$jobs"

# Real cgroups, where this machine mounts the cpu controller and lets us
# make groups in it: the command runs inside a group under a 2-CPU quota.
if [ -w /sys/fs/cgroup/cpu ] && [ -f /sys/fs/cgroup/cpu/cpu.cfs_quota_us ]; then
  g=/sys/fs/cgroup/cpu/velmora-jobs-$$
  mkdir "$g" && made+=("$g") && mkdir "$g/inner" && made+=("$g/inner")
  cat /sys/fs/cgroup/cpu/cpu.cfs_period_us >"$g/cpu.cfs_period_us"
  echo $((2 * $(cat "$g/cpu.cfs_period_us"))) >"$g/cpu.cfs_quota_us"
  expect "real version 1 group, own quota" 2 bash -c "echo \$\$ >'$g/cgroup.procs'; exec bash '$jobs'"
  expect "real version 1 group, parent's quota" 2 bash -c "echo \$\$ >'$g/inner/cgroup.procs'; exec bash '$jobs'"
elif [ -f /sys/fs/cgroup/cgroup.controllers ] && grep -qw cpu /sys/fs/cgroup/cgroup.controllers &&
     [ -w /sys/fs/cgroup ]; then
  g=/sys/fs/cgroup/velmora-jobs-$$
  mkdir "$g" && made+=("$g")
  if echo +cpu >"$g/cgroup.subtree_control" 2>/dev/null; then
    echo "200000 100000" >"$g/cpu.max"
    mkdir "$g/inner" && made+=("$g/inner")
    expect "real version 2 group, parent's quota" 2 bash -c "echo \$\$ >'$g/inner/cgroup.procs'; exec bash '$jobs'"
  else
    echo "note: no cpu controller to delegate here; the trees of files stand for version 2"
  fi
else
  echo "note: no cgroup this test may make; the trees of files stand for the real ones"
fi
echo "ok: jobs"
