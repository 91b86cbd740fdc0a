#!/usr/bin/env bash
# GNU parallel as the engine, on this machine: a folder of cards rendered by
# the punch is split into shards, the shards read through parallel and
# merged; and every task given the same list reads its --shard K/N. Both give
# the lines of one plain run. Exit 77 (skipped) when parallel is missing.
#   parallel_run.sh BIN_DIR
set -euo pipefail
if ! command -v parallel > /dev/null; then
  echo "GNU parallel is not installed (apt-get install parallel): skipped"
  exit 77
fi
. "$(dirname "$0")/in_scratch_folder.sh"
mkdir scans
for i in 1 2 3 4 5 6 7 8 9; do
  "$bin/tessaro-punch" --text "PARALLEL CARD $i" "scans/card-$i.bmp" > /dev/null
done
find scans -type f | sort > all.list
"$bin/tessaro-read" --json --no-progress scans > whole.jsonl 2> /dev/null

# The shard script's shards, two at a time.
"$bin/tessaro-shard" split 4 all.list shards > /dev/null
mkdir parts
parallel --will-cite -j 2 --halt now,fail=1 \
  "$bin/tessaro-shard" run {} parts/{/.}.jsonl -j 1 ::: shards/*.list
"$bin/tessaro-shard" merge merged.jsonl parts/*.jsonl
diff whole.jsonl merged.jsonl || fail "the shards run through parallel differ from one run"

# Every task the same list, each its own part; -k keeps the tasks' order.
parallel --will-cite -j 2 -k --halt now,fail=1 \
  "$bin/tessaro-read" --json --no-progress -j 1 --shard {}/4 --files-from all.list ::: 1 2 3 4 \
  > tasks.jsonl 2> /dev/null
diff whole.jsonl tasks.jsonl || fail "the --shard tasks run through parallel differ from one run"
echo "parallel: shards and --shard tasks give the lines of one run"
