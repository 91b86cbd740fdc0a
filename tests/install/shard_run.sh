#!/usr/bin/env bash
# The shard script run locally: the bundled deck copied a few times, listed,
# split into shards, each shard read into JSON lines, the parts merged; the
# merged lines are those of one tessaro-read over the whole list.
#   shard_run.sh BIN_DIR SOURCE_DIR
set -euo pipefail
bin=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir scans
for i in 1 2 3 4 5; do cp "$source/data/samples/deck.bmp" "scans/deck-$i.bmp"; done
find scans -type f | sort > all.list

"$bin/tessaro-shard" split 3 all.list shards > /dev/null
[ "$(ls shards | wc -l)" -eq 3 ] || { echo "expected 3 shards" >&2; exit 1; }
mkdir parts
for shard in shards/*.list; do
  "$bin/tessaro-shard" run "$shard" "parts/$(basename "$shard" .list).jsonl"
done
"$bin/tessaro-shard" merge merged.jsonl parts/*.jsonl

"$bin/tessaro-read" --json --no-progress scans > whole.jsonl 2> /dev/null
diff whole.jsonl merged.jsonl
[ "$(wc -l < merged.jsonl)" -eq 15 ] || { echo "expected 15 cards" >&2; exit 1; }

# A missing part stops the merge.
if "$bin/tessaro-shard" merge bad.jsonl parts/shard-0001.jsonl parts/none.jsonl 2> /dev/null; then
  echo "merge of a missing part succeeded" >&2
  exit 1
fi
echo "shards merged as one run"
