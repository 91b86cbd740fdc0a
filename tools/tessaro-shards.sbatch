#!/bin/bash
# A Slurm array job of tessaro-shard: task K reads shard K of a split made
# by `tessaro-shard split N LIST SHARDS` into PARTS/shard-K-of-N.jsonl.
#
#   sbatch --array=1-N [--cpus-per-task=C] tessaro-shards.sbatch SHARDS PARTS [OPTION...]
#   ... once every task has ended:
#   tessaro-shard merge OUT.jsonl PARTS/*.jsonl
#
# OPTIONs go to tessaro-read (--dpi 300, --columns 80, ...). A task reads on
# the CPUs Slurm gave it. A task whose reader failed (exit 2, 4, a signal)
# leaves no part, and the merge names the shards without one: submit those
# again (--array=K,...). tessaro-shard must be on the PATH of the nodes
# (sbatch passes on the submitting shell's environment by default).
#SBATCH --job-name=tessaro-shards
#SBATCH --output=tessaro-shards-%A_%a.log
set -euo pipefail
usage="usage: sbatch --array=1-N tessaro-shards.sbatch SHARDS PARTS [OPTION...]"
shards=${1:?$usage}
parts=${2:?$usage}
shift 2
task=${SLURM_ARRAY_TASK_ID:?not a task of an array job: $usage}
shard=$(find "$shards" -maxdepth 1 -name 'shard-*-of-*.list' |
        grep -E "/shard-0*${task}-of-[0-9]+\.list\$" || true)
if [ -z "$shard" ] || [ "$(wc -l <<< "$shard")" -ne 1 ]; then
  echo "tessaro-shards: no single shard $task in $shards" >&2
  exit 2
fi
mkdir -p -- "$parts"
exec tessaro-shard run "$shard" "$parts/$(basename -- "$shard" .list).jsonl" \
  -j "${SLURM_CPUS_PER_TASK:-1}" "$@"
