#!/usr/bin/env bash
# A one-node Slurm cluster on this machine runs the shards of a folder of
# rendered cards as an array job (tools/tessaro-shards.sbatch); the merged
# parts must be the lines of one plain run. Everything runs in a network
# namespace of its own with only the loopback interface, so nothing of the
# cluster's traffic leaves this machine, and everything started is stopped
# at the end (also on failure). Needs root, munge and slurm-wlm.
#   slurm_run.sh BIN_DIR SOURCE_DIR
set -euo pipefail
bin=$(cd "$1" && pwd) source=$(cd "$2" && pwd)
fail() {
  echo "slurm test: FAILED: $*" >&2
  exit 1
}
[ "$(id -u)" -eq 0 ] || fail "needs root (munged, slurmctld and slurmd run as root here)"
for program in munged slurmctld slurmd sbatch squeue sinfo unshare ip; do
  command -v "$program" > /dev/null || fail "$program is not installed"
done
# Once, in a fresh network namespace (loopback only).
if [ -z "${TESSARO_SLURM_NAMESPACE:-}" ]; then
  exec unshare --net --fork env TESSARO_SLURM_NAMESPACE=1 bash "$0" "$@"
fi
ip link set lo up
# Slurm asks getaddrinfo for IPv4 with AI_ADDRCONFIG, which finds none when
# the only IPv4 address is 127.0.0.1: a private one on the namespace's own
# loopback interface (reachable from nowhere else) satisfies it.
ip addr add 10.254.254.1/32 dev lo

work=$(mktemp -d /tmp/tessaro-slurm.XXXXXX)
chmod 755 "$work"
started=()  # pid files of the daemons started here
stop_all() {
  local status=$?
  if [ -n "${job:-}" ]; then scancel "$job" 2> /dev/null || true; fi
  for pidfile in "${started[@]}"; do
    if [ -s "$pidfile" ]; then
      pid=$(cat "$pidfile")
      kill "$pid" 2> /dev/null || true
      for _ in $(seq 1 50); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
      kill -9 "$pid" 2> /dev/null || true
    fi
  done
  if [ "$status" -ne 0 ]; then
    for log in "$work"/*.log "$work"/run/logs/*.log; do
      [ -f "$log" ] && { echo "== $log"; tail -n 20 "$log"; }
    done
  fi
  rm -rf "$work"
  exit "$status"
}
trap stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# munge with a key of its own.
mkdir -m 755 "$work/munge"
dd if=/dev/urandom of="$work/munge/munge.key" bs=1024 count=1 status=none
chmod 400 "$work/munge/munge.key"
munged --force --socket="$work/munge/socket" --key-file="$work/munge/munge.key" \
  --pid-file="$work/munge/munged.pid" --log-file="$work/munged.log" \
  --seed-file="$work/munge/seed"
started+=("$work/munge/munged.pid")

node=$(hostname -s)
cpus=$(nproc)
mkdir -p "$work/state" "$work/spool" "$work/run/logs"
export SLURM_CONF="$work/slurm.conf"
cat > "$SLURM_CONF" <<CONF
ClusterName=tessaro-test
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=6817
SlurmdPort=6818
AuthType=auth/munge
AuthInfo=socket=$work/munge/socket
CredType=cred/munge
SlurmUser=root
SlurmdUser=root
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
MpiDefault=none
SwitchType=switch/none
SchedulerType=sched/backfill
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
AccountingStorageType=accounting_storage/none
JobAcctGatherType=jobacct_gather/none
JobCompType=jobcomp/none
ReturnToService=2
NodeName=$node NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=tessaro Nodes=$node Default=YES MaxTime=INFINITE State=UP
CONF
slurmctld -f "$SLURM_CONF"
started+=("$work/slurmctld.pid")
slurmd -f "$SLURM_CONF"
started+=("$work/slurmd.pid")
state=""
for _ in $(seq 1 60); do
  state=$(timeout 10 sinfo -h -o %T 2> /dev/null || true)
  [ "$state" = idle ] && break
  sleep 1
done
[ "$state" = idle ] || fail "the node did not come up: $(timeout 10 sinfo 2>&1 || true)"
echo "slurm test: one node up: $(sinfo -h -o '%N %c CPUs %T')"

# The archive: cards rendered by the punch, one plain run for comparison.
cd "$work/run"
mkdir scans
for i in $(seq 1 12); do
  "$bin/tessaro-punch" --text "SLURM CARD $i" "scans/card-$i.bmp" > /dev/null
done
find scans -type f | sort > all.list
"$bin/tessaro-read" --json --no-progress scans > whole.jsonl 2> /dev/null || true

shards=4
"$bin/tessaro-shard" split "$shards" all.list shards > /dev/null
export PATH="$bin:$PATH"
job=$(sbatch --parsable --array=1-$shards --cpus-per-task=1 --output=logs/%A_%a.log \
  "$source/tools/tessaro-shards.sbatch" shards parts)
echo "slurm test: submitted array job $job (tasks 1-$shards)"
for _ in $(seq 1 600); do
  [ -z "$(squeue -h -j "$job" 2> /dev/null)" ] && break
  sleep 0.5
done
[ -z "$(squeue -h -j "$job")" ] || fail "the job did not end: $(squeue -j "$job")"
scontrol show job "$job" 2> /dev/null | grep -o 'JobId=[0-9]* ArrayJobId=[0-9]* ArrayTaskId=[0-9]*\|JobState=[A-Z]* Reason=[A-Za-z]*' |
  paste - - | sed 's/^/slurm test: /' || true
"$bin/tessaro-shard" merge merged.jsonl parts/*.jsonl
diff whole.jsonl merged.jsonl || fail "the merged parts differ from one plain run"
echo "slurm test: $(wc -l < merged.jsonl) JSON lines from $shards array tasks, the same as one plain run"
