#!/usr/bin/env bash
# The shard script run locally as a user would: cards rendered by the punch,
# listed, split, each shard read, the parts merged into the lines of one
# tessaro-read over the whole list; then what the script must refuse, each
# case leaving every file as it was and no output written.
#   shard_run.sh BIN_DIR
set -euo pipefail
. "$(dirname "$0")/in_scratch_folder.sh"
shard="$bin/tessaro-shard"
# expect_refusal WHAT COMMAND...: exit status 2 and a message.
expect_refusal() {
  local what=$1 status=0
  shift
  "$@" > /dev/null 2> refusal.err || status=$?
  [ "$status" -eq 2 ] || fail "$what: exit $status, not 2"
  [ -s refusal.err ] || fail "$what: no message"
  echo "$what: $(tail -n 1 refusal.err)"
}

mkdir scans
for i in 1 2 3 4 5 6 7; do
  "$bin/tessaro-punch" --text "CARD $i" "scans/card-$i.bmp" > /dev/null
done
find scans -type f | sort > all.list
"$bin/tessaro-read" --json --no-progress scans > whole.jsonl 2> /dev/null
[ "$(wc -l < whole.jsonl)" -eq 7 ] || fail "expected 7 cards"

# Split, run, merge: the lines of one run. Shard K is what --shard K/N reads.
"$shard" split 3 all.list shards > split.out
printf 'shards/shard-%04d-of-0003.list\n' 1 2 3 | diff - split.out || fail "split names"
[ "$(cat shards/*.list | wc -l)" -eq 7 ] || fail "split lost lines"
mkdir parts
for k in 1 2 3; do
  part="parts/shard-000$k-of-0003.jsonl"
  "$shard" run "shards/shard-000$k-of-0003.list" "$part" 2> /dev/null
  "$bin/tessaro-read" --json --no-progress --shard "$k/3" --files-from - < all.list \
    2> /dev/null | diff - "$part" || fail "shard $k differs from --shard $k/3"
done
[ -z "$(find parts -name '.*')" ] || fail "a temporary file left in parts/"
"$shard" merge merged.jsonl parts/*.jsonl
diff whole.jsonl merged.jsonl || fail "merged parts differ from one run"

# A new split removes the old shards; an N above the lines is the lines.
"$shard" split 2 all.list shards > /dev/null
[ "$(ls shards)" = "$(printf 'shard-0001-of-0002.list\nshard-0002-of-0002.list')" ] ||
  fail "old shards kept: $(ls shards)"
"$shard" split 99999999999999999999999999 all.list shards > /dev/null
[ "$(ls shards | wc -l)" -eq 7 ] && [ -f shards/shard-0007-of-0007.list ] ||
  fail "huge N: $(ls shards)"
for n in 0 -1 1x ""; do expect_refusal "split N=$n" "$shard" split "$n" all.list shards; done
cp shards/shard-0001-of-0007.list list.copy
expect_refusal "split of a shard into its own folder" \
  "$shard" split 2 shards/shard-0001-of-0007.list shards
cmp list.copy shards/shard-0001-of-0007.list || fail "the listed shard was changed"
[ "$(ls shards | wc -l)" -eq 7 ] || fail "a refused split changed the shards"

# run: OUT that is no new or regular writable file, or is read by the shard.
"$shard" split 3 all.list shards > /dev/null
one=shards/shard-0001-of-0003.list
cp scans/card-1.bmp card.copy
ln -s whole.jsonl link.jsonl
mkfifo fifo.jsonl
echo old > readonly.jsonl && chmod 444 readonly.jsonl
expect_refusal "run OUT = its scan" "$shard" run "$one" scans/card-1.bmp
cmp card.copy scans/card-1.bmp || fail "a scan was replaced"
expect_refusal "run OUT = its scan, other spelling" "$shard" run "$one" ./scans/../scans/card-1.bmp
cmp card.copy scans/card-1.bmp || fail "a scan was replaced"
expect_refusal "run OUT = the shard" "$shard" run "$one" "$one"
for out in link.jsonl fifo.jsonl readonly.jsonl /dev/null no-such-folder/part.jsonl; do
  expect_refusal "run OUT = $out" "$shard" run "$one" "$out"
done
[ -L link.jsonl ] && [ -p fifo.jsonl ] && [ "$(cat readonly.jsonl)" = old ] ||
  fail "a refused OUT was changed"

# run: the part is put in place only when the reader succeeded.
echo old > kept.jsonl
expect_refusal "run with a bad option" "$shard" run "$one" kept.jsonl --no-such-option
[ "$(cat kept.jsonl)" = old ] || fail "a failed run replaced its part"
cat > killed-reader <<'EOF'
#!/bin/sh
echo '{"file":"half'
kill -9 $$
EOF
cat > doubtful-reader <<'EOF'
#!/bin/sh
echo '{"file":"x"}'
exit 1
EOF
chmod +x killed-reader doubtful-reader
status=0
TESSARO_READ=./killed-reader "$shard" run "$one" kept.jsonl 2> /dev/null || status=$?
[ "$status" -eq 137 ] || fail "a killed reader's status: $status"
[ "$(cat kept.jsonl)" = old ] || fail "a killed reader's part was put in place"
status=0
TESSARO_READ=./doubtful-reader "$shard" run "$one" doubtful.jsonl 2> /dev/null || status=$?
[ "$status" -eq 1 ] && [ "$(cat doubtful.jsonl)" = '{"file":"x"}' ] ||
  fail "a doubtful reading (status 1) is a part: $status"
[ -z "$(find . -maxdepth 1 -name '.*.jsonl.*')" ] || fail "a temporary file left"

# Two runs of one shard at once: each writes its own temporary file.
"$shard" run "$one" twice.jsonl 2> /dev/null & first=$!
"$shard" run "$one" twice.jsonl 2> /dev/null
wait "$first"
diff twice.jsonl parts/shard-0001-of-0003.jsonl || fail "two runs of one shard interleaved"

# merge: every part whole JSON lines, one for every shard, none twice.
mkdir bad
cp parts/*.jsonl bad/
head -c -20 parts/shard-0002-of-0003.jsonl > bad/shard-0002-of-0003.jsonl
echo old > merged.jsonl
expect_refusal "merge of a cut part" "$shard" merge merged.jsonl parts/shard-0001-of-0003.jsonl \
  bad/shard-0002-of-0003.jsonl parts/shard-0003-of-0003.jsonl
echo 'not json' >> bad/shard-0001-of-0003.jsonl
expect_refusal "merge of a part with a line that is not JSON" "$shard" merge merged.jsonl \
  bad/shard-0001-of-0003.jsonl parts/shard-0002-of-0003.jsonl parts/shard-0003-of-0003.jsonl
expect_refusal "merge with a part missing" "$shard" merge merged.jsonl \
  parts/shard-0001-of-0003.jsonl parts/shard-0003-of-0003.jsonl
expect_refusal "merge with a part named but absent" "$shard" merge merged.jsonl \
  parts/shard-0001-of-0003.jsonl parts/none.jsonl
expect_refusal "merge with a part twice" "$shard" merge merged.jsonl \
  parts/shard-0001-of-0003.jsonl parts/shard-0001-of-0003.jsonl parts/shard-0002-of-0003.jsonl \
  parts/shard-0003-of-0003.jsonl
cp parts/shard-0001-of-0003.jsonl bad/shard-0001-of-0002.jsonl
expect_refusal "merge of parts of two splits" "$shard" merge merged.jsonl \
  bad/shard-0001-of-0002.jsonl parts/shard-0002-of-0003.jsonl parts/shard-0003-of-0003.jsonl
cp parts/shard-0001-of-0003.jsonl bad/first.jsonl
expect_refusal "merge of a part not named after its shard" "$shard" merge merged.jsonl \
  bad/first.jsonl parts/shard-0002-of-0003.jsonl parts/shard-0003-of-0003.jsonl
[ "$(cat merged.jsonl)" = old ] || fail "a refused merge changed OUT"
cp parts/shard-0001-of-0003.jsonl part.copy
expect_refusal "merge OUT = a part" "$shard" merge parts/shard-0001-of-0003.jsonl parts/*.jsonl
cmp part.copy parts/shard-0001-of-0003.jsonl || fail "a part was overwritten by merge"
[ -z "$(find . -name '.*.jsonl.*')" ] || fail "a temporary file left"

# The parts in any order given: merged in shard order.
"$shard" merge merged.jsonl parts/shard-0003-of-0003.jsonl parts/shard-0001-of-0003.jsonl \
  parts/shard-0002-of-0003.jsonl
diff whole.jsonl merged.jsonl || fail "parts given out of order were merged out of order"
echo "shards split, run and merged as one run; every refusal left the files as they were"
