#!/usr/bin/env bash
# A batch killed part way and resumed gives the lines of one plain run: a
# real kill (whenever it lands), a line cut as a kill leaves it, and a write
# refused by a file size limit (exit 2 with the reason, then resumed).
#   resume_run.sh BIN_DIR
set -euo pipefail
. "$(dirname "$0")/in_scratch_folder.sh"
mkdir scans
for i in 1 2 3 4 6 7 8; do
  "$bin/tessaro-punch" --text "RESUMED CARD $i" "scans/card-$i.bmp" > /dev/null
done
# A grey 600-dpi picture takes some tenths of a second to read: the kill
# below lands while it is read, after the first four pictures' lines.
"$bin/tessaro-punch" --dpi 600 --grey --format png --text "RESUMED CARD 5" scans/card-5.png \
  > /dev/null
read_all() { "$bin/tessaro-read" --json --no-progress -j 1 "$@" scans; }
read_all > whole.jsonl 2> /dev/null
[ "$(wc -l < whole.jsonl)" -eq 8 ] || fail "expected 8 cards"

# A real kill part way.
"$bin/tessaro-read" --json --no-progress -j 1 --resume killed.jsonl scans 2> /dev/null &
reader=$!  # the reader itself, not a shell around it
lines_in() {  # counted without a process of its own, so the kill comes soon
  local n=0
  [ -f "$1" ] && while IFS= read -r _; do n=$((n + 1)); done < "$1"
  echo "$n"
}
for _ in $(seq 1 2000); do
  [ "$(lines_in killed.jsonl)" -ge 4 ] && break
  sleep 0.01
done
kill -9 "$reader" 2> /dev/null || true
wait "$reader" 2> /dev/null || true
echo "killed after $(lines_in killed.jsonl) of 8 lines"
read_all --resume killed.jsonl 2> resumed.err || fail "resumed run: $(cat resumed.err)"
diff whole.jsonl killed.jsonl || fail "killed and resumed differs from one run"
grep -q "skipped (already in killed.jsonl)" resumed.err || fail "no skipped count: $(cat resumed.err)"
tail -n 1 resumed.err

# A line cut in the middle.
head -c "$(( $(wc -c < whole.jsonl) / 2 ))" whole.jsonl > cut.jsonl
read_all --resume cut.jsonl 2> /dev/null
diff whole.jsonl cut.jsonl || fail "a cut line resumed differs from one run"

# A write that fails: exit 2 with the reason; the next run completes the file.
status=0
(ulimit -f 4; read_all --resume limited.jsonl 2> limited.err) || status=$?
[ "$status" -eq 2 ] || fail "a failed write gave status $status"
grep -q "limited.jsonl: File too large" limited.err || fail "no reason: $(cat limited.err)"
read_all --resume limited.jsonl 2> /dev/null
diff whole.jsonl limited.jsonl || fail "resumed after a failed write differs from one run"
echo "killed, cut and failed runs resumed as one run"
